#pragma once

#include "base.h"
#include "format.h"
#include "pool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {

// A line held as a format and its values, rendered on first read.
class DeferredText {
public:
    virtual ~DeferredText() = default;
    virtual std::string render() const = 0;
};

namespace detail {

template <class T>
using Stored = std::conditional_t<std::is_convertible_v<T, const char*> ||
                                      std::is_same_v<std::decay_t<T>, std::string>,
                                  std::string, std::decay_t<T>>;

template <class T>
decltype(auto) passed(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>)
        return value.c_str();
    else
        return value;
}

template <class... Args>
class FormattedText final : public DeferredText {
public:
    template <class... In>
    explicit FormattedText(const char* fmt, In&&... args)
        : m_fmt(fmt), m_args(std::forward<In>(args)...)
    {
    }
    std::string render() const override
    {
        return std::apply([this](const auto&... a) { return format(m_fmt, passed(a)...); },
                          m_args);
    }

private:
    const char* m_fmt;
    std::tuple<Args...> m_args;
};

} // namespace detail

// A deferred line: fmt must outlive the line (a literal); text arguments are copied.
template <class... Args>
std::shared_ptr<const DeferredText> deferFormat(const char* fmt, Args&&... args)
{
    using Text = detail::FormattedText<detail::Stored<Args>...>;
    return std::allocate_shared<Text>(pool::Allocator<Text>(), fmt, std::forward<Args>(args)...);
}

// The memory of one listing: line nodes, their texts and deferred lines, carved from
// pages that are all given back when the store ends. Objects that need destruction are
// destroyed then, newest first.
class LineStore {
public:
    LineStore() = default;
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    void* allocate(std::size_t size, std::size_t align);
    // A NUL-terminated copy of n characters.
    const char* copy(const char* text, std::size_t n);

    template <class T, class... Args>
    T* make(Args&&... args)
    {
        Cleanup* cleanup = nullptr;
        if constexpr (!std::is_trivially_destructible_v<T>)
            cleanup = static_cast<Cleanup*>(allocate(sizeof(Cleanup), alignof(Cleanup)));
        T* object = ::new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
        if constexpr (!std::is_trivially_destructible_v<T>) {
            cleanup->destroy = [](void* o) { static_cast<T*>(o)->~T(); };
            cleanup->object = object;
            cleanup->next = m_cleanups;
            m_cleanups = cleanup;
        }
        return object;
    }
    // For objects whose destruction does nothing: they are never destroyed.
    template <class T, class... Args>
    T* place(Args&&... args)
    {
        return ::new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }

private:
    struct Page {
        Page* next;
    };
    struct Cleanup {
        void (*destroy)(void*);
        void* object;
        Cleanup* next;
    };

    void* allocateSlow(std::size_t size, std::size_t align);

    Page* m_pages = nullptr;
    char* m_free = nullptr;
    char* m_end = nullptr;
    Cleanup* m_cleanups = nullptr;
};

inline void* LineStore::allocate(std::size_t size, std::size_t align)
{
    const auto at = (reinterpret_cast<std::uintptr_t>(m_free) + (align - 1)) & ~(align - 1);
    if (m_free && at + size <= reinterpret_cast<std::uintptr_t>(m_end)) [[likely]] {
        m_free = reinterpret_cast<char*>(at + size);
        return reinterpret_cast<void*>(at);
    }
    return allocateSlow(size, align);
}

class LevelMessage;

// One listing line and the rest of its list. The nodes, texts and deferred lines of a
// list live in its store: the level's, or for a list made on its own, the head's.
class TString final : public TBase {
public:
    TString();
    explicit TString(const char* text);
    explicit TString(std::shared_ptr<const DeferredText> text);
    ~TString() override;
    TString(const TString&) = delete;
    TString& operator=(const TString&) = delete;

    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }

    TString* append(const char* text);
    TString* append(std::shared_ptr<const DeferredText> text);
    void seTString(const char* text);
    void mark() { m_marked = true; }
    bool isMarked() const { return m_marked; }

    TString* getNext() const { return m_next; }
    // Null for an empty head.
    const char* getText() const;
    int32_t length() const;
    bool hasText() const { return m_text || m_deferred; }

private:
    friend class LevelMessage;
    friend class LineStore;

    explicit TString(LineStore* store) : m_store(store) {}
    TString(LineStore* store, const char* stored, uint32_t length)
        : m_text(stored), m_length(length), m_store(store)
    {
    }
    TString(LineStore* store, const DeferredText* text) : m_deferred(text), m_store(store) {}

    LineStore& store();
    TString* last();
    void render() const;
    // Appends a text or a deferred line already in the store.
    TString* appendStored(const char* stored, uint32_t length);
    TString* appendDeferred(const DeferredText* text);
    const DeferredText* hold(std::shared_ptr<const DeferredText> text);

    mutable const char* m_text = nullptr;
    mutable uint32_t m_length = 0;
    bool m_marked = false;
    mutable const DeferredText* m_deferred = nullptr;
    TString* m_next = nullptr;
    LineStore* m_store = nullptr;
    // A head made on its own keeps its list's store.
    std::unique_ptr<LineStore> m_ownStore;
};

// One packet's eleven summary columns.
class TSummaryRow : public TBase {
public:
    static constexpr int kColumns = 11;
    static constexpr std::size_t kColumnLimit = 159;

    TSummaryRow();
    // Back to the initial texts, keeping the columns' storage.
    void reset();

    // Null outside 0-10.
    const char* getColumn(int n) const;
    // Outside 0-10 or a null text does nothing; the text is cut to 159 characters.
    void setColumn(int n, const char* text);
    void setColumn(int n, std::string text);
    // Column n becomes a followed by b, or (append) gets them added; cut as setColumn.
    void setColumnParts(int n, bool append, std::string_view a, std::string_view b);

    int fieldError() const { return m_fieldError; }
    void setFieldError(int flag) { m_fieldError = flag; }

private:
    std::array<std::string, kColumns> m_columns;
    int m_fieldError = 0;
};

// The content of a TABLESTRING attribute.
struct ColumnItem {
    int column = 0;
    int mode = 1;
    int kind = 1;
    std::string text;
};

// The listing of one protocol layer: full, short and hex lists, chained to the next level.
class LevelMessage : public TBase {
public:
    enum List { Full = 0, Short = 1, Hex = 2, FullAndShort = 3 };
    static constexpr std::size_t kShortFormWidth = 80;

    explicit LevelMessage(TSummaryRow* row);
    ~LevelMessage() override;
    LevelMessage(const LevelMessage&) = delete;
    LevelMessage& operator=(const LevelMessage&) = delete;

    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }

    // A silent level keeps no lines: it records only the marks, the summary columns
    // and whether the short list would have a line, so that a decode that reads no
    // listing pays for none. Set on a new level; the levels after it inherit it.
    void setSilent(bool silent) { m_silent = silent; }
    bool silent() const { return m_silent; }

    void setTitle(const char* layerName);
    const char* title() const { return m_title; }

    LevelMessage* nextLevel();
    LevelMessage* next() const { return m_next.get(); }

    TString* addLine(int list, const char* text);
    TString* addLine(int list, const std::string& text) { return addLine(list, text.c_str()); }
    // The same for n characters of text (no NUL needed).
    TString* addText(int list, const char* text, std::size_t n);
    // A line of blanks followed by text, built in place.
    TString* addIndented(int list, std::size_t blanks, std::string_view prefix, std::string_view text);
    TString* addLine(int list, std::shared_ptr<const DeferredText> text);
    // A deferred line of type T built in the level's store; T derives from DeferredText.
    // A T whose members need no destruction says so with a static kPlainLine, and is then
    // never destroyed.
    template <class T, class... Args>
    TString* addDeferred(int list, Args&&... args)
    {
        if (list < Full || list > FullAndShort)
            return nullptr;
        if (m_silent) {
            noteLine(list);
            return nullptr;
        }
        if constexpr (requires { T::kPlainLine; })
            return addStoredDeferred(list, m_store.place<T>(std::forward<Args>(args)...));
        else
            return addStoredDeferred(list, m_store.make<T>(std::forward<Args>(args)...));
    }
    // A copy of text that lives as long as the level, for deferred lines to point to.
    // On a silent level, which makes no lines to keep it for, text itself.
    const char* keepText(std::string_view text)
    {
        return m_silent ? text.data() : m_store.copy(text.data(), text.size());
    }
    void markLine(int list);
    void addShortForm(const char* piece);
    void addShortForm(const char* piece, std::size_t n);

    const char* getColumn(int n) const;
    void setColumn(int n, const char* text);
    void setColumnValue(const ColumnItem* item, int32_t value);

    // This level or a later one is marked.
    bool isMarked() const;
    bool levelMarked() const { return m_marked; }

    // The head of list 0, 1 or 2; null for another number.
    TString* list(int n) const;
    TSummaryRow* row() const { return m_row; }

private:
    TString* appendToList(int list, const char* stored, uint32_t length);
    void noteLine(int list)
    {
        if (list == Short || list == FullAndShort)
            m_shortHasLine = true;
    }
    TString* addStoredDeferred(int list, const DeferredText* text)
    {
        switch (list) {
        case Full: return m_fullTail = appendDeferred(m_fullTail, text);
        case Short: return m_shortTail = appendDeferred(m_shortTail, text);
        case Hex: return m_hexTail = appendDeferred(m_hexTail, text);
        default:
            m_shortTail = appendDeferred(m_shortTail, text);
            return m_fullTail = appendDeferred(m_fullTail, text);
        }
    }
    // Appends after the end of the list that tail belongs to; the new end.
    TString* appendDeferred(TString* tail, const DeferredText* text)
    {
        if (!tail->hasText()) {
            tail->m_text = nullptr;
            tail->m_deferred = text;
            return tail;
        }
        while (tail->m_next)
            tail = tail->m_next;
        return tail->m_next = m_store.place<TString>(&m_store, text);
    }

    LineStore m_store;
    TString m_full{&m_store};
    TString m_short{&m_store};
    TString m_hex{&m_store};
    TString* m_fullTail = &m_full;
    TString* m_shortTail = &m_short;
    TString* m_hexTail = &m_hex;
    const char* m_title = nullptr;
    uint32_t m_titleLength = 0;
    // The short list's last line while addShortForm may still extend it in place: a
    // store block of kShortFormWidth + 1 characters that no other line shares.
    char* m_shortLine = nullptr;
    bool m_marked = false;
    bool m_silent = false;
    // A silent level's short list would have a line.
    bool m_shortHasLine = false;
    std::unique_ptr<LevelMessage> m_next;
    TSummaryRow* m_row;
};

// A line in the full and short lists of the level, marked there: the error and
// "not supported" lines of the protocol classes and family roots. Nothing for a null
// level.
void addMarkedLine(LevelMessage* level, const char* text);
inline void addMarkedLine(LevelMessage* level, const std::string& text)
{
    addMarkedLine(level, text.c_str());
}

} // namespace engine
