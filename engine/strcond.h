#pragma once

#include "base.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One entry of a value table; the first entry whose condition holds gives the text.
class StrCond : public TBase {
public:
    enum Kind : int32_t { Any = 1, Equal = 2, Less = 3, Greater = 4 };

    StrCond(int32_t kind, uint32_t value, std::string text, std::unique_ptr<StrCond> next,
            int errorFlag);
    // Copies the whole rest of the chain.
    StrCond(const StrCond& other);
    StrCond& operator=(const StrCond&) = delete;
    ~StrCond() override;

    // The text of the first entry that holds, or null; *isError tells its error flag.
    const char* find(uint32_t value, int* isError) const;
    bool match(uint32_t value) const;
    // Some entry of the table carries the error flag.
    bool anyError() const;
    // Appends after the last entry of the table.
    void append(std::unique_ptr<StrCond> entry);

    int32_t condKind() const { return m_kind; }
    uint32_t value() const { return m_value; }
    const std::string& text() const { return m_text; }
    int errorFlag() const { return m_error; }
    const StrCond* next() const { return m_next.get(); }

private:
    struct Index;
    const Index& index() const;
    const Index& buildIndex() const;
    const StrCond* lookup(uint32_t value) const;

    int32_t m_kind;
    uint32_t m_value;
    std::unique_ptr<StrCond> m_next;
    std::string m_text;
    int m_error;
    // Built on first use for a table that opens with a run of "=" entries.
    mutable std::unique_ptr<Index> m_index;
};

} // namespace engine
