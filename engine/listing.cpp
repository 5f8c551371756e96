#include "listing.h"

#include "error.h"

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstring>
#include <new>

namespace engine {

LineStore::~LineStore()
{
    for (Cleanup* c = m_cleanups; c; c = c->next)
        c->destroy(c->object);
    while (Page* p = m_pages) {
        m_pages = p->next;
        pool::releasePage(p);
    }
}

void* LineStore::allocateSlow(std::size_t size, std::size_t align)
{
    constexpr std::size_t kHeader = (sizeof(Page) + alignof(std::max_align_t) - 1) &
                                    ~(alignof(std::max_align_t) - 1);
    if (align > alignof(std::max_align_t))
        throw std::bad_alloc();
    if (size > pool::kPageSize - kHeader) {
        // A text longer than a page gets a block of its own, freed with the store.
        void* block = ::operator new(size);
        struct Big {
            static void destroy(void* b) { ::operator delete(b); }
        };
        auto* cleanup = static_cast<Cleanup*>(allocate(sizeof(Cleanup), alignof(Cleanup)));
        cleanup->destroy = &Big::destroy;
        cleanup->object = block;
        cleanup->next = m_cleanups;
        m_cleanups = cleanup;
        return block;
    }
    auto* page = static_cast<Page*>(pool::allocatePage());
    page->next = m_pages;
    m_pages = page;
    m_free = reinterpret_cast<char*>(page) + kHeader;
    m_end = reinterpret_cast<char*>(page) + pool::kPageSize;
    return allocate(size, align);
}

const char* LineStore::copy(const char* text, std::size_t n)
{
    auto* out = static_cast<char*>(allocate(n + 1, 1));
    if (n)
        std::memcpy(out, text, n);
    out[n] = '\0';
    return out;
}

TString::TString() = default;

TString::TString(const char* text)
{
    if (!text)
        throw TError(0, "TString constructor", "Invalid arguments");
    seTString(text);
}

TString::TString(std::shared_ptr<const DeferredText> text)
{
    if (!text)
        throw TError(0, "TString constructor", "Invalid arguments");
    m_deferred = hold(std::move(text));
}

// The nodes after this one live in the store, which frees them with itself.
TString::~TString() = default;

LineStore& TString::store()
{
    if (!m_store) {
        m_ownStore = std::make_unique<LineStore>();
        m_store = m_ownStore.get();
    }
    return *m_store;
}

const DeferredText* TString::hold(std::shared_ptr<const DeferredText> text)
{
    struct Held {
        std::shared_ptr<const DeferredText> text;
    };
    return store().make<Held>(Held{std::move(text)})->text.get();
}

TString* TString::last()
{
    TString* node = this;
    while (node->m_next)
        node = node->m_next;
    return node;
}

TString* TString::appendStored(const char* stored, uint32_t length)
{
    if (!hasText()) {
        m_deferred = nullptr;
        m_text = stored;
        m_length = length;
        return this;
    }
    TString* tail = last();
    tail->m_next = store().place<TString>(m_store, stored, length);
    return tail->m_next;
}

TString* TString::appendDeferred(const DeferredText* text)
{
    if (!hasText()) {
        m_text = nullptr;
        m_deferred = text;
        return this;
    }
    TString* tail = last();
    tail->m_next = store().place<TString>(m_store, text);
    return tail->m_next;
}

TString* TString::append(const char* text)
{
    if (!hasText()) {
        seTString(text);
        return this;
    }
    if (!text)
        throw TError(0, "TString :: append", "Invalid arguments");
    const std::size_t n = std::strlen(text);
    return appendStored(store().copy(text, n), uint32_t(n));
}

TString* TString::append(std::shared_ptr<const DeferredText> text)
{
    if (!hasText()) {
        if (text)
            appendDeferred(hold(std::move(text)));
        return this;
    }
    if (!text)
        throw TError(0, "TString :: append", "Invalid arguments");
    return appendDeferred(hold(std::move(text)));
}

void TString::seTString(const char* text)
{
    if (!text)
        return;
    const std::size_t n = std::strlen(text);
    m_deferred = nullptr;
    m_text = store().copy(text, n);
    m_length = uint32_t(n);
}

void TString::render() const
{
    if (m_deferred) {
        const std::string text = m_deferred->render();
        m_text = const_cast<TString*>(this)->store().copy(text.data(), text.size());
        m_length = uint32_t(text.size());
        m_deferred = nullptr;
    }
}

const char* TString::getText() const
{
    render();
    return m_text;
}

int32_t TString::length() const
{
    render();
    return m_text ? static_cast<int32_t>(m_length) : 0;
}

TSummaryRow::TSummaryRow()
    : m_columns{std::string(1, '-'), std::string(1, '-'), std::string(1, '-'),
                std::string(1, '-'), std::string(1, '-'), std::string(1, '-'),
                std::string(1, '-'), std::string(1, '-'), std::string(1, '-'),
                std::string(1, '-'), std::string()}
{
    static_assert(kColumns == 11, "one initial text per column");
}

void TSummaryRow::reset()
{
    for (std::size_t i = 0; i + 1 < m_columns.size(); ++i)
        m_columns[i].assign(1, '-');
    m_columns[kColumns - 1].clear();
    m_fieldError = 0;
}

const char* TSummaryRow::getColumn(int n) const
{
    if (n < 0 || n >= kColumns)
        return nullptr;
    return m_columns[static_cast<std::size_t>(n)].c_str();
}

void TSummaryRow::setColumn(int n, const char* text)
{
    if (!text || n < 0 || n >= kColumns)
        return;
    std::size_t size = std::strlen(text);
    if (size > kColumnLimit) {
        // The same cut as cutText: a sequence that starts before the limit goes with it.
        size = kColumnLimit;
        while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
            --size;
    }
    m_columns[static_cast<std::size_t>(n)].assign(text, size);
}

void TSummaryRow::setColumnParts(int n, bool append, std::string_view a, std::string_view b)
{
    if (n < 0 || n >= kColumns)
        return;
    std::string& column = m_columns[static_cast<std::size_t>(n)];
    if (!append)
        column.clear();
    column.append(a);
    column.append(b);
    cutText(column, kColumnLimit);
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
    if (m_silent) {
        m_shortHasLine = true;
        return;
    }
    if (!m_title) {
        const std::size_t n = std::strlen(layerName);
        m_title = m_store.copy(layerName, n);
        m_titleLength = uint32_t(n);
    }
    // Only addShortForm writes stored texts, in blocks of its own, so the lists share
    // the title's copy.
    static constexpr char kBlanks[] = "     ";
    m_fullTail = m_fullTail->appendStored(m_title, m_titleLength);
    m_shortTail = m_shortTail->appendStored(m_title, m_titleLength);
    m_shortTail = m_shortTail->appendStored(kBlanks, sizeof kBlanks - 1);
    m_hexTail = m_hexTail->appendStored(m_title, m_titleLength);
}

LevelMessage* LevelMessage::nextLevel()
{
    if (!m_next) {
        m_next = std::make_unique<LevelMessage>(m_row);
        m_next->m_silent = m_silent;
    }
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
    if (!text || list < Full || list > FullAndShort)
        return nullptr;
    return addText(list, text, std::strlen(text));
}

TString* LevelMessage::addText(int list, const char* text, std::size_t n)
{
    if (!text || list < Full || list > FullAndShort)
        return nullptr;
    if (m_silent) {
        noteLine(list);
        return nullptr;
    }
    return appendToList(list, m_store.copy(text, n), uint32_t(n));
}

TString* LevelMessage::addIndented(int list, std::size_t blanks, std::string_view prefix,
                                   std::string_view text)
{
    if (list < Full || list > FullAndShort)
        return nullptr;
    if (m_silent) {
        noteLine(list);
        return nullptr;
    }
    const std::size_t n = blanks + prefix.size() + text.size();
    auto* out = static_cast<char*>(m_store.allocate(n + 1, 1));
    std::memset(out, ' ', blanks);
    if (!prefix.empty())
        std::memcpy(out + blanks, prefix.data(), prefix.size());
    if (!text.empty())
        std::memcpy(out + blanks + prefix.size(), text.data(), text.size());
    out[n] = '\0';
    return appendToList(list, out, uint32_t(n));
}

TString* LevelMessage::appendToList(int list, const char* stored, uint32_t length)
{
    switch (list) {
    case Full: return m_fullTail = m_fullTail->appendStored(stored, length);
    case Short: return m_shortTail = m_shortTail->appendStored(stored, length);
    case Hex: return m_hexTail = m_hexTail->appendStored(stored, length);
    default:
        m_shortTail = m_shortTail->appendStored(stored, length);
        return m_fullTail = m_fullTail->appendStored(stored, length);
    }
}

TString* LevelMessage::addLine(int list, std::shared_ptr<const DeferredText> text)
{
    if (!text || list < Full || list > FullAndShort)
        return nullptr;
    if (m_silent) {
        noteLine(list);
        return nullptr;
    }
    return addStoredDeferred(list, m_full.hold(std::move(text)));
}

void LevelMessage::markLine(int list)
{
    m_marked = true;
    if (m_silent)
        return;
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
    if (m_silent ? !m_shortHasLine : !m_shortTail->hasText())
        throw TError(0, "LevelMessage -> addShortForm", "Operation with NULL pointer");
    if (!piece)
        return;
    addShortForm(piece, std::strlen(piece));
}

void LevelMessage::addShortForm(const char* piece, std::size_t n)
{
    if (m_silent ? !m_shortHasLine : !m_shortTail->hasText())
        throw TError(0, "LevelMessage -> addShortForm", "Operation with NULL pointer");
    if (!piece || m_silent)
        return;
    TString* tail = m_shortTail;
    const std::size_t current = std::size_t(tail->length());
    if (current + n > kShortFormWidth) {
        // A continuation line: five blanks and the piece.
        constexpr std::size_t kIndent = 5;
        const std::size_t size = std::max(kIndent + n, kShortFormWidth) + 1;
        auto* line = static_cast<char*>(m_store.allocate(size, 1));
        std::memset(line, ' ', kIndent);
        std::memcpy(line + kIndent, piece, n);
        line[kIndent + n] = '\0';
        m_shortTail = m_shortTail->appendStored(line, uint32_t(kIndent + n));
        m_shortLine = kIndent + n <= kShortFormWidth ? line : nullptr;
        return;
    }
    char* line = m_shortLine;
    if (tail->m_text != line || !line) {
        // First piece on this line: a block of its own to grow in.
        line = static_cast<char*>(m_store.allocate(kShortFormWidth + 1, 1));
        std::memcpy(line, tail->m_text, current);
        m_shortLine = line;
    }
    std::memcpy(line + current, piece, n);
    line[current + n] = '\0';
    tail->m_deferred = nullptr;
    tail->m_text = line;
    tail->m_length = uint32_t(current + n);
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

void addMarkedLine(LevelMessage* level, const char* text)
{
    if (!level)
        return;
    level->addLine(LevelMessage::FullAndShort, text);
    level->markLine(LevelMessage::FullAndShort);
}

} // namespace engine
