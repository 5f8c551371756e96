#pragma once

#include "base.h"
#include "signal.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class TProtocol;

// One assignment of a scenario signal.
using TSignalField = SignalAssignment;

// One declared timer; nothing counts it down.
class TTimer : public TBase {
public:
    TTimer(int32_t timerId, int32_t duration, std::string name)
        : m_id(timerId), m_duration(duration), m_name(std::move(name))
    {
    }

    int32_t timerId() const { return m_id; }
    int32_t duration() const { return m_duration; }
    int32_t remaining() const { return m_remaining; }
    bool running() const { return m_running; }
    const std::string& name() const { return m_name; }

    void start()
    {
        m_running = true;
        m_remaining = m_duration;
    }
    void cancel() { m_running = false; }

private:
    int32_t m_id;
    int32_t m_duration;
    int32_t m_remaining = 0;
    bool m_running = false;
    std::string m_name;
};

// The clock DELAY reads, in whole seconds; null restores the system clock.
using ScenarioClock = std::time_t (*)();
void setScenarioClock(ScenarioClock clock);

// The base of every scenario statement. A statement owns its children and the rest of
// its list.
class tOperator : public TBase {
public:
    enum Kind : int32_t {
        In = 0, Out = 1, Label = 2, Goto = 2, Group = 4, Delay = 7, Comment = 8, Expire = 9,
        Start = 10, Cancel = 11, Pass = 12, Fail = 13, Halt = 14,
    };
    // operate() results.
    enum Result { NotFinished = 0, Done = 1, Failed = 2, Passed = 3, Chosen = 4, Jump = 5 };

    ~tOperator() override;
    tOperator(const tOperator&) = delete;
    tOperator& operator=(const tOperator&) = delete;

    // 1 when the label is this statement's or, for a group, a child's (which becomes the
    // current child).
    virtual int match(const std::string& label);
    virtual void setNumber(int number) { m_number = number; }
    virtual int operate() = 0;

    TProtocol* protocol() const { return m_protocol; }
    tOperator* enclosing() const { return m_enclosing; }
    tOperator* firstChild() const { return m_firstChild.get(); }
    int number() const { return m_number; }
    int32_t kind() const { return m_kind; }
    const std::string& text() const { return m_text; }
    tOperator* next() const { return m_next.get(); }

    // Appends a statement (or a list) behind the last statement of this list.
    void append(std::unique_ptr<tOperator> statement);

protected:
    tOperator(TProtocol* protocol, int32_t kind, std::string text);
    // Takes a list of children; each child's enclosing pointer becomes this statement.
    void setChildren(std::unique_ptr<tOperator> first);

private:
    TProtocol* m_protocol;
    tOperator* m_enclosing = nullptr;
    std::unique_ptr<tOperator> m_firstChild;
    int m_number = 0;
    int32_t m_kind;
    std::string m_text;
    std::unique_ptr<tOperator> m_next;
};

// IN names FROM side [mode].
class tInOperator : public tOperator {
public:
    tInOperator(TProtocol* protocol, std::vector<int32_t> signalIds,
                const std::vector<std::string>& names, bool setCallReference, bool optional);
    int operate() override;
    const std::vector<int32_t>& signalIds() const { return m_ids; }

private:
    std::vector<int32_t> m_ids;
    bool m_setCallReference;
    bool m_optional;
};

// OUT IDENT TO side.
class tOutOperator : public tOperator {
public:
    static constexpr int32_t kEncodeBuffer = 3000;
    tOutOperator(TProtocol* protocol, int32_t signalId, const std::string& name);
    int operate() override;

private:
    int32_t m_id;
};

// IDENT ":".
class tLabelOperator : public tOperator {
public:
    tLabelOperator(TProtocol* protocol, std::string label);
    int match(const std::string& label) override;
    int operate() override { return Done; }
    const std::string& label() const { return m_label; }

private:
    std::string m_label;
};

// GOTO IDENT.
class tGotoOperator : public tOperator {
public:
    tGotoOperator(TProtocol* protocol, std::string target);
    int operate() override;

private:
    std::string m_target;
};

// "{" statements "}".
class tBlockOperator : public tOperator {
public:
    tBlockOperator(TProtocol* protocol, std::unique_ptr<tOperator> children);
    int match(const std::string& label) override;
    int operate() override;

private:
    tOperator* m_current = nullptr;
    bool m_started = false;
};

// ON ARRIVE IDENT FROM side ":" statement.
class tArriveOperator : public tOperator {
public:
    tArriveOperator(TProtocol* protocol, int32_t signalId, const std::string& name,
                    std::unique_ptr<tOperator> statement);
    int operate() override;
    int32_t signalId() const { return m_id; }

private:
    int32_t m_id;
};

// SWITCH arrivals ENDSWITCH.
class tSwitchOperator : public tOperator {
public:
    tSwitchOperator(TProtocol* protocol, std::unique_ptr<tOperator> arrivals);
    int match(const std::string& label) override;
    int operate() override;
    tOperator* chosen() const { return m_chosen; }

private:
    tOperator* m_chosen = nullptr;
};

// DELAY "(" NUMBER ")".
class tDelayOperator : public tOperator {
public:
    explicit tDelayOperator(int32_t seconds);
    int operate() override;
    int64_t deadline() const { return m_deadline; }

private:
    int32_t m_seconds;
    int64_t m_deadline = 0;
};

// One item of COMMENT items END.
class tCommentOperator : public tOperator {
public:
    tCommentOperator(TProtocol* protocol, const std::string& name, const std::string& text);
    int operate() override { return Done; }
};

// EXPIRE, START and CANCEL of a timer.
class tExpireOperator : public tOperator {
public:
    tExpireOperator(TProtocol* protocol, int32_t timerId, const std::string& name);
    int operate() override { return Done; }
    int32_t timerId() const { return m_timer; }

private:
    int32_t m_timer;
};

class tStartOperator : public tOperator {
public:
    tStartOperator(TProtocol* protocol, int32_t timerId, const std::string& name);
    int operate() override;

private:
    int32_t m_timer;
};

class tCancelOperator : public tOperator {
public:
    tCancelOperator(TProtocol* protocol, int32_t timerId, const std::string& name);
    int operate() override;

private:
    int32_t m_timer;
};

class tPassOperator : public tOperator {
public:
    explicit tPassOperator(TProtocol* protocol) : tOperator(protocol, Pass, "PASS:") {}
    int operate() override { return Passed; }
};

class tFailOperator : public tOperator {
public:
    explicit tFailOperator(TProtocol* protocol) : tOperator(protocol, Fail, "FAIL:") {}
    int operate() override { return Failed; }
};

class tHaltOperator : public tOperator {
public:
    explicit tHaltOperator(TProtocol* protocol) : tOperator(protocol, Halt, "HALT:") {}
    int operate() override { return NotFinished; }
};

// Numbers one complete list from its last statement to its first, starting at counter;
// returns the next counter. Inner lists are numbered when they are reduced.
int numberStatements(tOperator* first, int counter);

} // namespace engine
