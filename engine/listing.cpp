#include "listing.h"

#include "error.h"

#include <cinttypes>

namespace engine {

TString::TString() = default;

TString::TString(const char* text)
{
    if (!text)
        throw TError(0, "TString constructor", "Invalid arguments");
    m_text = text;
}

TString::TString(std::shared_ptr<const DeferredText> text)
{
    if (!text)
        throw TError(0, "TString constructor", "Invalid arguments");
    m_deferred = std::move(text);
}

TString::~TString()
{
    // Unlink the rest of the list one line at a time, so a long list needs no deep stack.
    std::unique_ptr<TString> rest = std::move(m_next);
    while (rest)
        rest = std::move(rest->m_next);
}

TString* TString::last()
{
    TString* node = this;
    while (node->m_next)
        node = node->m_next.get();
    return node;
}

TString* TString::append(const char* text)
{
    if (!hasText()) {
        seTString(text);
        return this;
    }
    if (!text)
        throw TError(0, "TString :: append", "Invalid arguments");
    TString* tail = last();
    tail->m_next = std::make_unique<TString>(text);
    return tail->m_next.get();
}

TString* TString::append(std::shared_ptr<const DeferredText> text)
{
    if (!hasText()) {
        if (text) {
            m_text.reset();
            m_deferred = std::move(text);
        }
        return this;
    }
    if (!text)
        throw TError(0, "TString :: append", "Invalid arguments");
    TString* tail = last();
    tail->m_next = std::make_unique<TString>(std::move(text));
    return tail->m_next.get();
}

void TString::seTString(const char* text)
{
    if (!text)
        return;
    m_deferred.reset();
    m_text = text;
}

void TString::render() const
{
    if (m_deferred) {
        m_text = m_deferred->render();
        m_deferred.reset();
    }
}

const char* TString::getText() const
{
    render();
    return m_text ? m_text->c_str() : nullptr;
}

int32_t TString::length() const
{
    render();
    return m_text ? static_cast<int32_t>(m_text->size()) : 0;
}

TSummaryRow::TSummaryRow()
    : m_columns{std::string(1, '-'), std::string(1, '-'), std::string(1, '-'),
                std::string(1, '-'), std::string(1, '-'), std::string(1, '-'),
                std::string(1, '-'), std::string(1, '-'), std::string(1, '-'),
                std::string(1, '-'), std::string()}
{
    static_assert(kColumns == 11, "one initial text per column");
}

const char* TSummaryRow::getColumn(int n) const
{
    if (n < 0 || n >= kColumns)
        return nullptr;
    return m_columns[static_cast<std::size_t>(n)].c_str();
}

void TSummaryRow::setColumn(int n, const char* text)
{
    if (!text)
        return;
    setColumn(n, std::string(text));
}

void TSummaryRow::setColumn(int n, std::string text)
{
    if (n < 0 || n >= kColumns)
        return;
    cutText(text, kColumnLimit);
    m_columns[static_cast<std::size_t>(n)] = std::move(text);
}

LevelMessage::LevelMessage(TSummaryRow* row) : m_row(row) {}

LevelMessage::~LevelMessage()
{
    std::unique_ptr<LevelMessage> rest = std::move(m_next);
    while (rest)
        rest = std::move(rest->m_next);
}

void LevelMessage::setTitle(const char* layerName)
{
    if (!layerName || !*layerName)
        return;
    if (!m_title)
        m_title = layerName;
    const char* title = m_title->c_str();
    addLine(Full, title);
    addLine(Short, title);
    addLine(Short, "     ");
    addLine(Hex, title);
}

LevelMessage* LevelMessage::nextLevel()
{
    if (!m_next)
        m_next = std::make_unique<LevelMessage>(m_row);
    return m_next.get();
}

TString* LevelMessage::list(int n) const
{
    switch (n) {
    case Full: return const_cast<TString*>(&m_full);
    case Short: return const_cast<TString*>(&m_short);
    case Hex: return const_cast<TString*>(&m_hex);
    default: return nullptr;
    }
}

TString* LevelMessage::addLine(int list, const char* text)
{
    if (!text)
        return nullptr;
    switch (list) {
    case Full: return m_fullTail = m_fullTail->append(text);
    case Short: return m_shortTail = m_shortTail->append(text);
    case Hex: return m_hexTail = m_hexTail->append(text);
    case FullAndShort:
        m_shortTail = m_shortTail->append(text);
        return m_fullTail = m_fullTail->append(text);
    default: return nullptr;
    }
}

TString* LevelMessage::addLine(int list, std::shared_ptr<const DeferredText> text)
{
    if (!text)
        return nullptr;
    switch (list) {
    case Full: return m_fullTail = m_fullTail->append(std::move(text));
    case Short: return m_shortTail = m_shortTail->append(std::move(text));
    case Hex: return m_hexTail = m_hexTail->append(std::move(text));
    case FullAndShort:
        m_shortTail = m_shortTail->append(text);
        return m_fullTail = m_fullTail->append(std::move(text));
    default: return nullptr;
    }
}

void LevelMessage::markLine(int list)
{
    m_marked = true;
    auto markTail = [](TString* tail) {
        if (tail->hasText())
            tail->mark();
    };
    switch (list) {
    case Full: markTail(m_fullTail); break;
    case Short: markTail(m_shortTail); break;
    case Hex: markTail(m_hexTail); break;
    case FullAndShort:
        markTail(m_fullTail);
        markTail(m_shortTail);
        break;
    default: break;
    }
}

void LevelMessage::addShortForm(const char* piece)
{
    if (!m_shortTail->hasText())
        throw TError(0, "LevelMessage -> addShortForm", "Operation with NULL pointer");
    if (!piece)
        return;
    const std::string_view add(piece);
    const std::string_view current(m_shortTail->getText());
    if (current.size() + add.size() > kShortFormWidth) {
        std::string line = "     ";
        line += add;
        addLine(Short, line);
    } else {
        std::string line(current);
        line += add;
        m_shortTail->seTString(line.c_str());
    }
}

const char* LevelMessage::getColumn(int n) const { return m_row ? m_row->getColumn(n) : nullptr; }

void LevelMessage::setColumn(int n, const char* text)
{
    if (m_row)
        m_row->setColumn(n, text);
}

void LevelMessage::setColumnValue(const ColumnItem* item, int32_t value)
{
    if (!item || !m_row)
        return;
    const char* current = m_row->getColumn(item->column);
    if (!current)
        return;
    std::string piece;
    switch (item->kind) {
    case 1: piece = format("%s%" PRId32, item->text.c_str(), value); break;
    case 2: piece = format("%s%" PRIX32 " Hex", item->text.c_str(), static_cast<uint32_t>(value)); break;
    case 4: piece = item->text; break;
    default: break;
    }
    switch (item->mode) {
    case 0: m_row->setColumn(item->column, std::string(current) + piece); break;
    case 1: m_row->setColumn(item->column, std::move(piece)); break;
    default: break;
    }
}

bool LevelMessage::isMarked() const
{
    for (const LevelMessage* l = this; l; l = l->m_next.get()) {
        if (l->m_marked)
            return true;
    }
    return false;
}

} // namespace engine
