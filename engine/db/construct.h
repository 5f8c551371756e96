#pragma once

// Model construction for the description grammar: the process-wide construction context,
// the identifier-table operations and one builder per statement. The grammar's actions
// call the builders through runGuarded, so no exception crosses the generated parser.

#include "attribute.h"
#include "error.h"
#include "expr.h"
#include "listing.h"
#include "signal.h"
#include "strcond.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Constructor;
class TBerItem;
class TChoice;
class TPrimitive;
class TProtocol;
class TProtocolStack;
class tOperator;

namespace db {

// A TEXT attribute with its INDENT (0 when absent).
struct TextAttr {
    std::string text;
    int32_t indent = 0;
};

// One part of a COMPONENTS list or one alternative (its selector first in the chain).
struct ComponentItem {
    int id = 0;
    std::unique_ptr<TAttribute> attributes;
};
using ComponentList = std::vector<ComponentItem>;
using NameList = std::vector<int>;
using LayerList = std::vector<NextProtocolCondition>;

// The TYPE of a FIELD: format 1 DEC, 2 HEX, 3 STRING; display 0 text, 1 hex, 2 decimal.
struct FieldType {
    int format = 1;
    int display = 0;
    std::unique_ptr<StrCond> table;
};

// One item of a TABLESTRING attribute: FORMAT, COLUMN or a mode with its prefix.
struct FormatItem {
    enum Which { Format, Column, Mode } which = Format;
    int32_t value = 0;
    std::optional<std::string> text;
};
using FormatItems = std::vector<FormatItem>;

// The presence of a CONSTRUCTOR element: mandatory, OPTIONAL or OPTIONAL(expr).
struct Presence {
    enum Kind { Mandatory = 0, Optional = 1, Condition = 2 } kind = Mandatory;
    std::unique_ptr<TExpression> condition;
};

using ExprList = std::vector<std::unique_ptr<TExpression>>;
using AssignmentList = std::vector<SignalAssignment>;
using NameTexts = std::vector<std::string>;

// Name states of the identifier table; an undeclared name counts as Free.
enum NameState { Defined = 0, Free = 1, Announced = 2 };

class Construction {
public:
    static constexpr std::size_t kMaxNames = 2400;
    static constexpr std::size_t kNameTextLimit = 255;
    static constexpr std::size_t kFieldPrefixLimit = 51;

    Construction();
    ~Construction();
    Construction(const Construction&) = delete;
    Construction& operator=(const Construction&) = delete;

    // Resets the per-load items; the current protocol id and the generated-name
    // counters are kept.
    void startLoad(TProtocolStack* stack);
    // Drops what the load still holds (objects under construction, the caught error).
    void finishLoad();

    TProtocolStack* stack = nullptr;
    TProtocol* protocol = nullptr;
    int32_t currentProtocolId = 0;
    uint32_t protocolIdValue = 0;
    bool createdInBlock = false;
    std::string runame;
    std::string engname;

    // Pending FIELD attributes.
    bool fieldShort = false;
    std::string fieldName;
    std::string fieldText;
    int32_t fieldLength = 0;
    int32_t tableColumn = -1;
    int32_t tableMode = 1;
    std::string tablePrefix;

    // Per-load statement counter of the scenario statements.
    int32_t statementCounter = 1;
    // Generated-name counters, over the process's life.
    int32_t overloaded23 = 1;
    int32_t overloaded = 1;

    std::optional<TError> caught;

    // The name declared by the {new name} point of SEQUENCE, PRIMITIVE and CONSTRUCTOR.
    int pendingId = 0;
    std::string pendingName;
    // The tag and text captured for a PRIMITIVE.
    std::unique_ptr<TBerItem> berTag;
    std::string berText;
    // Objects under construction: a CONSTRUCTOR and a CHOICE inside it can be at once.
    std::unique_ptr<TPrimitive> primitive;
    std::unique_ptr<Constructor> constructorObject;
    std::unique_ptr<TChoice> choice;
    // Signal definitions of the block, installed together.
    std::vector<std::unique_ptr<TSignal>> signalDefs;

    // Identifier operations on the current protocol.
    int lookup(std::string_view name) const;
    int declare(const std::string& name, NameState state);
    NameState stateOf(const std::string& name) const;
    bool setPredefined(int slot, const std::string& name);
    void addConstant(const std::string& name, uint32_t value);
    bool findConstant(std::string_view name, uint32_t& value) const;
    // Forgets names, states and constants of the protocol just created.
    void resetNames();
    bool hasAnnouncedNames() const;
    // Forgets the name states when another protocol becomes current.
    void forgetStates() { m_states.clear(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const
        {
            return std::hash<std::string_view>{}(s);
        }
    };
    using StateMap = std::unordered_map<std::string, NameState, Hash, std::equal_to<>>;
    using ConstMap = std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>>;

    StateMap m_states;
    std::unordered_map<const TProtocol*, ConstMap> m_constants;
};

Construction& construction();

// Runs the generated parser over the lexer's input: 0 accepted, 1 stopped.
int parseDescription();
// Test seam for the growth of the parser's stacks; nullptr restores malloc.
void setParserStackAllocator(void* (*allocate)(std::size_t size));

// Runs one builder. A TError is kept and reported as 7027, running out of memory as 7003.
template <typename F>
void runGuarded(F&& builder) noexcept;

namespace build {

// Reports code and returns false when an error is pending or gets reported here.
bool pendingError();

void runame(std::unique_ptr<std::string> text);
void engname(std::unique_ptr<std::string> text);
void protocolId(uint32_t value);
// kindToken is the keyword of the block's kind.
void createProtocol(int kindToken, std::unique_ptr<std::string> name);
void endProtocol();
// The protocol id of a layer_kind keyword.
int layerKind(int kindToken);

void constant(std::unique_ptr<std::string> name, uint32_t value);

// FIELD, at its action points, then at its end (returns the component id).
void fieldShort(bool yes);
void fieldName(std::unique_ptr<std::string> name);
void fieldText(std::unique_ptr<TextAttr> text);
void fieldLength(uint32_t bits);
void tableString(uint32_t column);
void tableMode(int mode, std::unique_ptr<std::string> prefix);
int fieldEnd(std::unique_ptr<FieldType> type);

int container(int bitOrder, std::unique_ptr<std::string> name, std::unique_ptr<TextAttr> text,
              int32_t helpId, std::unique_ptr<ComponentList> parts,
              std::unique_ptr<TExpression> value);
int setOrChoice(bool choice, std::unique_ptr<std::string> name, std::unique_ptr<TextAttr> text,
                int tagId, std::unique_ptr<ComponentList> alternatives);
int forward(std::unique_ptr<std::string> name);
void parameter(bool fixed, uint32_t id, std::unique_ptr<std::string> name,
               std::unique_ptr<TextAttr> text, std::unique_ptr<ComponentList> parts);
std::unique_ptr<TAttribute> tableStringAttr(std::unique_ptr<FormatItems> items);
void userLayer(std::unique_ptr<LayerList> pairs);

// A name that must be known: its component id, else 7018.
int knownName(std::unique_ptr<std::string> name);

std::unique_ptr<StrCond> valueEntry(int op, uint32_t value, std::unique_ptr<std::string> text,
                                    bool error);

std::unique_ptr<TComponentRef> pathName(std::unique_ptr<std::string> name, uint32_t occurrence);

void signalSection(int kindToken);
void outputItem(std::unique_ptr<std::string> name, std::unique_ptr<TExpression> condition,
                std::unique_ptr<TExpression> value, std::unique_ptr<StrCond> table,
                std::unique_ptr<std::string> tableOf);

// Bit-level MESSAGE, at {create message}.
void message(uint32_t type, std::unique_ptr<NameList> fixed, std::unique_ptr<NameList> variable,
             std::unique_ptr<NameList> optional);

// ASN.1 definitions (construct_asn.cpp).
void asnNewName(std::unique_ptr<std::string> name);
std::unique_ptr<TBerItem> berTag(int cls, uint32_t number);
void sequence(std::unique_ptr<TValueRange> size, std::unique_ptr<std::string> element);
void captureBer(std::unique_ptr<TBerItem> tag, std::unique_ptr<TextAttr> text);
void primitiveCreate(int format);
void primitiveTable(std::unique_ptr<StrCond> table);
void primitiveContainer(std::unique_ptr<std::string> name);
void primitiveAdd();
void constructorCreate(std::unique_ptr<TBerItem> tag, std::unique_ptr<TextAttr> text);
// tagNumber -1 when the element has none.
void constructorElement(int componentId, int32_t tagNumber, std::unique_ptr<Presence> presence);
void constructorAdd();
// A null name makes an anonymous choice.
void choiceCreate(std::unique_ptr<std::string> name);
void choiceItem(std::unique_ptr<std::string> name, int32_t tagNumber);
int choiceAdd();
void asnMessage(int choiceId);

// Scenario parts.
SignalAssignment assignment(std::unique_ptr<std::string> name, std::unique_ptr<TComplexId> path,
                            std::unique_ptr<ExprList> values, std::unique_ptr<std::string> text);
void signal(std::unique_ptr<std::string> name, std::unique_ptr<AssignmentList> assignments,
            std::unique_ptr<TExpression> condition, std::unique_ptr<ExprList> octets);
void installSignals();
void timer(std::unique_ptr<std::string> name, uint32_t duration);
// Numbers a complete statement list with the load's counter.
void numberList(tOperator* first);
void instance(std::unique_ptr<tOperator> statements);
int32_t signalId(const std::string& name);
int32_t timerId(const std::string& name);
TProtocol* scenarioProtocol();

} // namespace build

template <typename F>
void runGuarded(F&& builder) noexcept
{
    try {
        builder();
    } catch (const TError& e) {
        try {
            if (!reporter().pending())
                construction().caught = e;
            reporter().report(7027);
        } catch (...) {
            reporter().report(7003);
        }
    } catch (const std::bad_alloc&) {
        reporter().report(7003);
    } catch (...) {
        reporter().report(7003);
    }
}

} // namespace db
} // namespace engine
