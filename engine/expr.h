#pragma once

#include "base.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace engine {

class CTree;

// Each expression class tells what it is; code() keeps the description's numbers.
enum class ExprKind {
    Operator,
    Const,
    ComponentRef,
    EndOfParameter,
    ParameterLength,
    MessageLength,
    ContainerValue,
    NumberOf,
    LapV5Info,
};

// An expression node. -1 means absent; any operator with a -1 operand gives 0.
class TExpression : public TBase {
public:
    enum Code : int32_t {
        Const = 0, Reference = 1, EndOfParameterCode = 3, ParameterLengthCode = 4,
        LengthCode = 5, NumberOfCode = 6, LapV5InfoCode = 8,
        Not = 9, Add = 10, Sub = 11, Mul = 12, Div = 13, Mod = 14, And = 15, Or = 16, Xor = 17,
        Greater = 18, Less = 19, Equal = 20, NotEqual = 21,
    };

    TExpression(int32_t code, std::unique_ptr<TExpression> left,
                std::unique_ptr<TExpression> right);
    ~TExpression() override;
    TExpression(const TExpression&) = delete;
    TExpression& operator=(const TExpression&) = delete;

    virtual int32_t evaluate(const CTree* tree) const;
    virtual ExprKind kind() const { return ExprKind::Operator; }
    int32_t code() const { return m_code; }

    const TExpression* left() const { return m_left.get(); }
    const TExpression* right() const { return m_right.get(); }
    // The following expression of an expression list.
    TExpression* next() const { return m_next.get(); }
    void setNext(std::unique_ptr<TExpression> next) { m_next = std::move(next); }
    // Appends after the last expression of this list.
    void append(std::unique_ptr<TExpression> expression);

protected:
    explicit TExpression(int32_t code);

private:
    // Destroys a whole tree without recursion: a left-deep chain is as long as its input.
    static void destroy(std::unique_ptr<TExpression> node) noexcept;
    // evaluate() for an operator whose left operand is an operator too.
    int32_t evaluateSpine(const CTree* tree) const;
    int32_t apply(int32_t c, int32_t d) const;

    std::unique_ptr<TExpression> m_left;
    std::unique_ptr<TExpression> m_right;
    int32_t m_code;
    // An operator node (kind() Operator), known without a virtual call.
    bool m_operator;
    std::unique_ptr<TExpression> m_next;
};

class TConstExpr : public TExpression {
public:
    explicit TConstExpr(int32_t value) : TExpression(Const), m_value(value) {}
    int32_t evaluate(const CTree*) const override { return m_value; }
    ExprKind kind() const override { return ExprKind::Const; }
    int32_t value() const { return m_value; }

private:
    int32_t m_value;
};

// IDENT, IDENT[n] or ^, with the rest of a dotted path as sub-path.
class TComponentRef : public TExpression {
public:
    TComponentRef(int componentId, int occurrence, bool parent);
    ~TComponentRef() override;
    int32_t evaluate(const CTree* tree) const override;
    ExprKind kind() const override { return ExprKind::ComponentRef; }

    // Appends other behind the last part of this chain, so a.b.c is one flat chain.
    void join(std::unique_ptr<TComponentRef> other);

    int componentId() const { return m_componentId; }
    int occurrence() const { return m_occurrence; }
    bool parentFlag() const { return m_parent; }
    const TComponentRef* subPath() const { return m_sub.get(); }

private:
    int m_componentId;
    int m_occurrence;
    bool m_parent;
    std::unique_ptr<TComponentRef> m_sub;
};

class TEndOfParameter : public TExpression {
public:
    TEndOfParameter() : TExpression(EndOfParameterCode) {}
    int32_t evaluate(const CTree* tree) const override;
    ExprKind kind() const override { return ExprKind::EndOfParameter; }
};

class TParameterLength : public TExpression {
public:
    TParameterLength() : TExpression(ParameterLengthCode) {}
    int32_t evaluate(const CTree* tree) const override;
    ExprKind kind() const override { return ExprKind::ParameterLength; }
};

class TMessageLength : public TExpression {
public:
    TMessageLength() : TExpression(LengthCode) {}
    int32_t evaluate(const CTree*) const override { return 0; }
    ExprKind kind() const override { return ExprKind::MessageLength; }
};

class TContainerValue : public TExpression {
public:
    TContainerValue() : TExpression(LengthCode) {}
    int32_t evaluate(const CTree* tree) const override;
    ExprKind kind() const override { return ExprKind::ContainerValue; }
};

class TNumberOf : public TExpression {
public:
    explicit TNumberOf(std::unique_ptr<TComponentRef> path);
    ~TNumberOf() override;
    int32_t evaluate(const CTree* tree) const override;
    ExprKind kind() const override { return ExprKind::NumberOf; }
    const TComponentRef* path() const { return m_path.get(); }

private:
    std::unique_ptr<TComponentRef> m_path;
};

class TLapV5Info : public TExpression {
public:
    TLapV5Info() : TExpression(LapV5InfoCode) {}
    int32_t evaluate(const CTree* tree) const override;
    ExprKind kind() const override { return ExprKind::LapV5Info; }
};

// The dotted name of a scenario assignment: 2 to 32 component ids.
class TComplexId : public TBase {
public:
    static constexpr int kMaxIds = 32;

    TComplexId(int first, int second);
    void append(int id);
    int count() const { return m_count; }
    // -1 outside 0..count-1.
    int id(int index) const;
    std::span<const int> ids() const { return {m_ids.data(), static_cast<std::size_t>(m_count)}; }

private:
    std::array<int, kMaxIds> m_ids{};
    int m_count = 0;
};

// The SIZE range of an ASN.1 sequence.
class TValueRange {
public:
    TValueRange(uint32_t a, uint32_t b) : m_lower(a < b ? a : b), m_upper(a < b ? b : a) {}
    uint32_t lower() const { return m_lower; }
    uint32_t upper() const { return m_upper; }

private:
    uint32_t m_lower;
    uint32_t m_upper;
};

} // namespace engine
