#pragma once

#include "base.h"
#include "expr.h"
#include "listing.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// One bracketed attribute of a component reference; the attributes of one place form a
// list in written order.
class TAttribute : public TBase {
public:
    enum Kind : int32_t {
        Multiple = 0, Optional = 1, EncodeValue = 2, EncodeOptional = 3, DefaultValue = 4,
        Error = 5, LengthIdent = 6, Tag = 7, LengthExpr = 8, TableString = 9, NewLevel = 10,
        End = 11,
    };

    static constexpr std::size_t kTextLimit = 255;

    ~TAttribute() override;
    TAttribute(const TAttribute&) = delete;
    TAttribute& operator=(const TAttribute&) = delete;

    // MULTIPLE: separator, single-string flag, MAX_LENGTH, DECODE_LENGTH (or none), PROMPT.
    static std::unique_ptr<TAttribute> multiple(std::string separator, bool singleString,
                                                int32_t maxLength,
                                                std::unique_ptr<TExpression> count,
                                                std::string prompt = {});
    // OPTIONAL, ENCODE_VALUE, ENCODE_OPTIONAL, DEFAULT_VALUE, ERROR and LENGTH = expr.
    // The expression may be null for OPTIONAL and ENCODE_OPTIONAL.
    static std::unique_ptr<TAttribute> withExpression(int32_t kind,
                                                      std::unique_ptr<TExpression> expression);
    // LENGTH IDENT.
    static std::unique_ptr<TAttribute> lengthIdent(int componentId);
    // TAG with its component (and expected value), or a selector: componentId -1, and no
    // expression for DEFAULT.
    static std::unique_ptr<TAttribute> tag(int componentId, std::unique_ptr<TExpression> expected);
    static std::unique_ptr<TAttribute> tableString(ColumnItem item);
    static std::unique_ptr<TAttribute> newLevel(std::string title);
    static std::unique_ptr<TAttribute> end();

    int32_t kind() const { return m_kind; }
    const TExpression* expression() const { return m_expression.get(); }
    int componentId() const { return m_componentId; }
    const std::string& separator() const { return m_separator; }
    bool singleString() const { return m_singleString; }
    int32_t maxLength() const { return m_maxLength; }
    const std::string& prompt() const { return m_prompt; }
    const ColumnItem& column() const { return m_column; }
    // The NEW_LEVEL title.
    const std::string& text() const { return m_text; }

    const TAttribute* next() const { return m_next.get(); }
    // Appends after the last attribute of this list; returns this list.
    TAttribute* append(std::unique_ptr<TAttribute> attribute);
    // The first attribute of that kind in the list starting here; null when none.
    const TAttribute* find(int32_t kind) const;

private:
    explicit TAttribute(int32_t kind) : m_kind(kind) {}

    int32_t m_kind;
    std::unique_ptr<TExpression> m_expression;
    int m_componentId = -1;
    std::string m_separator;
    bool m_singleString = false;
    int32_t m_maxLength = 0;
    std::string m_prompt;
    ColumnItem m_column;
    std::string m_text;
    std::unique_ptr<TAttribute> m_next;
};

} // namespace engine
