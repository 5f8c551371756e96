#include "Variant.h"

namespace Codec {

SpecFile::SpecFile(const QString& path) : QFile(path) {}

SpecFile::~SpecFile() = default;

Spec::Spec(const QString& title, const QString& text, const QString& display, const QString& path)
    : m_title(title), m_text(text), m_display(display), m_path(path)
{
}

std::unique_ptr<const SpecFile> Spec::createFile() const
{
    return std::make_unique<const SpecFile>(m_path);
}

} // namespace Codec
