/*
 * Ties the shared zrtest helpers to the V5 root and flattens a chain of decoded levels into text
 * or a count.
 */
#include "v5fixture.h"

#include "StackRoot.h"
#include "listing.h"

namespace v5test {

QString descriptionPath(const QString& name)
{
    // The macro is pasted in front of the file name as a string literal, so it has to bring its
    // own trailing separator.
    if (name == "lapv5" || name == "v5")
        return QStringLiteral(V5_DESCRIPTIONS "%1.db").arg(name);
    return QStringLiteral(V5_TEST_DATA "%1.db").arg(name);
}

std::unique_ptr<v5::V5> rootWith(const QStringList& names)
{
    return zrtest::rootWith<v5::V5>(names, descriptionPath);
}

std::vector<uint8_t> octets(const char* hex)
{
    return zrtest::hexOctets(hex);
}

QString listing(const engine::LevelMessage& chain)
{
    QString text;
    for (const engine::LevelMessage* l = &chain; l; l = l->next()) {
        for (const engine::TString* line = l->list(engine::LevelMessage::Full); line;
             line = line->getNext()) {
            // A line without text adds nothing, not even a line break.
            if (line->hasText())
                text += QString::fromUtf8(line->getText()) + QLatin1Char('\n');
        }
    }
    return text;
}

int levelCount(const engine::LevelMessage& chain)
{
    int n = 0;
    for (const engine::LevelMessage* l = &chain; l; l = l->next())
        ++n;
    return n;
}

} // namespace v5test
