// A scriptable measuring instrument for the device tests. A script registers device classes and
// says what the devices answer, which readings, button presses and strips they hand out and which
// calls fail; every call is recorded with its thread. The one exported control function drives
// it. Nothing here touches files or ports.
#include "VhError.h"
#include "VhMeasDevice.h"
#include "VhPlugin.h"
#include "VhVector.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// The number of create functions built at compile time, and so the limit on classes between two
// resets. A 17th class line is dropped silently.
constexpr int kTestInstrumentSlots = 16;

// The code "runtime" makes a std::runtime_error. Any other code goes through atoi and becomes the
// number of a VhError, so text that isn't a number gives 0.
struct TestInstrumentFailure
{
    std::string code;
    std::string text;
};

// The number of values becomes the size of the measured vector, and the type is padded to four
// characters when it is handed out.
struct TestInstrumentReading
{
    std::string type;
    std::vector<double> values;
};

// Everything the script set and the calls left behind, under one lock.
struct TestInstrumentState
{
    std::mutex mutex;
    // Shared by two kinds of waiters, blocked table runs and WaitBlocked, hence notify_all and a
    // predicate at each wait.
    std::condition_variable changed;
    // Null before RegisterModules and after UnRegisterModules; a class scripted then takes a slot
    // but isn't announced.
    VhRegisterModuleFunc registerModule = nullptr;
    // The index of a name is its slot, which ties it to the create function of the same number.
    std::vector<std::string> classes;
    // Keyed by class name, or "*" for every class.
    std::map<std::pair<std::string, std::string>, std::string> answers;
    // Keyed by class or "*" and by operation; a Query failure uses "Query:" plus its key, such as
    // "Query:Button". Each failing call uses up one entry, oldest first.
    std::map<std::pair<std::string, std::string>, std::deque<TestInstrumentFailure>> failures;
    std::map<std::string, std::deque<std::string>> buttons;
    std::map<std::string, std::deque<std::string>> strips;
    std::map<std::string, std::deque<TestInstrumentReading>> readings;
    // Read when a device is constructed, so a later mode line doesn't change devices that already
    // exist.
    std::map<std::string, int> modes;
    // Classes whose empty patch colour is a strip trigger of a hand-held instrument: no wait.
    std::set<std::string> triggers;
    std::vector<std::string> calls;
    // Every colour given to a device, as "type: values".
    std::vector<std::string> colors;
    // Reset leaves this running, so device numbers in the call log don't repeat within the
    // process.
    int nextDevice = 1;
    int live = 0;
    int blocked = 0;
    // A counter rather than a flag: a waiting run compares it with the value it saw at its start,
    // so an earlier cancel can't end a later run.
    int cancels = 0;
    // Table runs the script ended as finished.
    int finished = 0;
    bool ended = false;
};

TestInstrumentState& State()
{
    // Allocated once and not deleted, so the mutex and the maps still exist for devices destroyed
    // during static destruction.
    static TestInstrumentState* state = new TestInstrumentState;
    return *state;
}

// The log and the "Thread" command both use this text, so a test can compare the thread of a call
// with its own.
std::string TestInstrumentThreadId()
{
    return std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
}

// Empty fields are kept: "a||b" gives "a", "" and "b". An empty line gives one empty field, so the
// first element exists for every input.
std::vector<std::string> SplitTestInstrumentLine(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t bar = line.find('|', start);
        // For the last field bar is npos; the count is then huge and substr stops at the end of
        // the line.
        fields.push_back(line.substr(start, bar - start));
        if (bar == std::string::npos) return fields;
        start = bar + 1;
    }
}

// The queue of the class itself first, then the one for every class.
template <class Map> auto* FindTestInstrumentQueue(Map& map, const std::string& className)
{
    // A drained queue counts as missing, so the class falls back to "*" once its own entries are
    // used up. The result points into the map: the caller must hold the state lock while using it.
    auto found = map.find(className);
    if (found != map.end() && !found->second.empty()) return &found->second;
    found = map.find("*");
    if (found != map.end() && !found->second.empty()) return &found->second;
    // The deduced return type must be the same in each return statement, so a plain nullptr
    // wouldn't compile here.
    return static_cast<decltype(&found->second)>(nullptr);
}

// A device that answers from the shared state. Its overrides go through Call first, which logs
// them and may throw, so a scripted failure leaves before the operation has any effect. The lock
// isn't recursive: code that holds it must use RecordLocked and not Call.
class TestInstrument : public VhMeasDevice
{
public:
    explicit TestInstrument(std::string className) : m_Class(std::move(className))
    {
        TestInstrumentState& state = State();
        const std::lock_guard<std::mutex> lock(state.mutex);
        m_Id = state.nextDevice++;
        ++state.live;
        const auto mode = state.modes.find(m_Class);
        // Without a mode line for exactly this class name the mode stays 0; "*" isn't looked up
        // here.
        if (mode != state.modes.end()) m_Mode = mode->second;
        RecordLocked("Create", "", "");
    }

    ~TestInstrument() override
    {
        TestInstrumentState& state = State();
        const std::lock_guard<std::mutex> lock(state.mutex);
        --state.live;
        RecordLocked("Delete", "", "");
    }

    void Destroy() override
    {
        // A failure queued for Destroy is thrown here, before the base class's Destroy is reached.
        Call("Destroy");
        VhMeasDevice::Destroy();
    }
    void Open() override { Call("Open"); }
    void Close() override { Call("Close"); }
    int32_t SetMode(int32_t mode) override
    {
        // Call takes and releases the lock itself, so it has to come before the guard below. If it
        // throws, the old mode stays.
        Call("SetMode", "", std::to_string(mode));
        const std::lock_guard<std::mutex> lock(State().mutex);
        m_Mode = mode;
        return mode;
    }
    int32_t GetMode() override
    {
        Call("GetMode");
        const std::lock_guard<std::mutex> lock(State().mutex);
        return m_Mode;
    }
    void CalibrateBlack() override { Call("CalibrateBlack"); }
    void CalibrateWhite() override { Call("CalibrateWhite"); }

    // An empty colour stands for a blocking table run: it waits for a cancel or the script's end,
    // unless the class takes it as a strip trigger.
    void SetPatchColor(const VhVector& color) override
    {
        // The log gets the number of channels, "4" for a four-ink colour and "0" for an empty one;
        // the values themselves go to the colour list.
        Call("SetPatchColor", "", std::to_string(color.GetSize()));
        TestInstrumentState& state = State();
        std::unique_lock<std::mutex> lock(state.mutex);
        if (color.GetSize() != 0)
        {
            const VhColorType type = color.GetType();
            // Unpacks the type from its highest byte down: 0x52474220 gives "RGB :". The values
            // follow with six decimals, as in "RGB : 0.500000".
            std::string text = {static_cast<char>(type >> 24), static_cast<char>(type >> 16),
                                static_cast<char>(type >> 8), static_cast<char>(type), ':'};
            for (int32_t i = 0; i < color.GetSize(); ++i)
                text += " " + std::to_string(color.GetValue(i));
            state.colors.push_back(text);
            return;
        }
        if (state.triggers.count(m_Class) != 0) return;
        // Both counters are read under the lock that the wait gives up, so no cancel or finish can
        // slip in between unnoticed.
        const int cancels = state.cancels;
        const int finished = state.finished;
        // Raised before the notification, so a WaitBlocked that wakes finds the count above zero.
        ++state.blocked;
        state.changed.notify_all();
        // The wait releases the lock, which lets another thread deliver the cancel through Query.
        // Each waiting run compares with its own snapshot, so one cancel or FinishRun ends all
        // runs blocked at that moment. After "End" the predicate holds at once, and later runs
        // don't block until Reset.
        state.changed.wait(
            lock,
            [&] { return state.ended || state.cancels != cancels || state.finished != finished; });
        --state.blocked;
    }

    void Measure(VhVectorData& result) override
    {
        Call("Measure");
        TestInstrumentReading reading;
        {
            TestInstrumentState& state = State();
            const std::lock_guard<std::mutex> lock(state.mutex);
            auto* queue = FindTestInstrumentQueue(state.readings, m_Class);
            // An empty queue is reported as an error, so a test must queue one reading for each
            // measurement it expects to succeed.
            if (!queue) throw VhError(VhNoMeasurementData, "no reading queued", __FILE__, __LINE__);
            reading = queue->front();
            queue->pop_front();
        }
        // Four added blanks make the indices 0 to 3 valid for any text: "Lab" becomes "Lab ", an
        // empty type becomes four blanks, and longer text is cut to its first four characters.
        std::string type = reading.type + "    ";
        const VhColorType colorType = VhMakeColorType(type[0], type[1], type[2], type[3]);
        result.Assign(VhVector(static_cast<int32_t>(reading.values.size()), colorType,
                               reading.values.data()));
    }

    int32_t Query(const char* key, const char* value, char* answer, int32_t answerSize) override
    {
        const std::string name = key ? key : "";
        // The key becomes part of the failure slot, so a script can fail one query and leave the
        // others working. A null key or value is logged as empty text.
        Call("Query", name, value ? value : "", "Query:" + name);
        std::string text;
        bool answered = false;
        {
            TestInstrumentState& state = State();
            const std::lock_guard<std::mutex> lock(state.mutex);
            // Reached after Call, so a queued "Query:CancelMeasurement" failure throws without
            // waking the blocked run. The answer buffer isn't written.
            if (name == "CancelMeasurement")
            {
                ++state.cancels;
                state.changed.notify_all();
                return 0;
            }
            // These two keys read from queues and count as answered even when the queue is empty:
            // "0" for a button, empty text for a strip. An answer line for them therefore has no
            // effect.
            if (name == "Button" || name == "GetStripData")
            {
                auto* queue = FindTestInstrumentQueue(
                    name == "Button" ? state.buttons : state.strips, m_Class);
                text = queue ? queue->front() : (name == "Button" ? "0" : "");
                if (queue) queue->pop_front();
                answered = true;
            }
            // The entry of the class wins over the one for "*". An empty scripted answer still
            // counts as an answer and keeps the base class out.
            for (const std::string& owner : {m_Class, std::string("*")})
            {
                const auto found = state.answers.find({owner, name});
                if (answered || found == state.answers.end()) continue;
                text = found->second;
                answered = true;
            }
        }
        // The base class is called after the lock is released, so it may come back into this
        // device without a deadlock.
        if (!answered) return VhMeasDevice::Query(key, value, answer, answerSize);
        if (answer && answerSize > 0)
        {
            // One byte is kept for the terminator: "12345" with a size of 4 is stored as "123".
            // The return value is 0 whether or not the text was cut.
            const size_t length = std::min(text.size(), static_cast<size_t>(answerSize) - 1);
            std::memcpy(answer, text.data(), length);
            answer[length] = 0;
        }
        return 0;
    }

private:
    // The caller must hold the state lock. Opening device 1 of class A on thread 77 appends
    // "1|A|Open|||77", with key and value left empty.
    void RecordLocked(const std::string& operation, const std::string& key,
                      const std::string& value)
    {
        State().calls.push_back(std::to_string(m_Id) + "|" + m_Class + "|" + operation + "|" + key +
                                "|" + value + "|" + TestInstrumentThreadId());
    }

    // Records the call, then throws the failure queued for it, if any.
    void Call(const std::string& operation, const std::string& key = "",
              const std::string& value = "", const std::string& failureKey = "")
    {
        // The failure is copied out and thrown after the lock's scope, so a handler can call the
        // device or the control function freely.
        TestInstrumentFailure failure;
        {
            TestInstrumentState& state = State();
            const std::lock_guard<std::mutex> lock(state.mutex);
            RecordLocked(operation, key, value);
            // Operations other than Query pass no failure key and are looked up by their own name.
            const std::string slot = failureKey.empty() ? operation : failureKey;
            auto found = state.failures.find({m_Class, slot});
            if (found == state.failures.end() || found->second.empty())
                found = state.failures.find({"*", slot});
            if (found == state.failures.end() || found->second.empty()) return;
            failure = found->second.front();
            found->second.pop_front();
        }
        if (failure.code == "runtime") throw std::runtime_error(failure.text);
        throw VhError(std::atoi(failure.code.c_str()), failure.text.c_str(), __FILE__, __LINE__);
    }

    std::string m_Class;
    int m_Id = 0;
    // Read and written under the state lock once the device is built, since mode calls may come
    // from different threads.
    int32_t m_Mode = 0;
};

// Implements only what every device must: its vtable keeps the base class's Query.
class BareTestInstrument : public VhMeasDevice
{
public:
    void Open() override {}
    void Close() override {}
    int32_t GetMode() override { return 0; }
    void SetPatchColor(const VhVector&) override {}
    void Measure(VhVectorData&) override {}
};

// Each slot number makes a separate function with its own address. The name is looked up at the
// call, so a slot that has no class at that moment, as after Reset, yields null.
template <int Slot> void* CreateTestInstrument(void*)
{
    std::string className;
    {
        TestInstrumentState& state = State();
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (Slot >= static_cast<int>(state.classes.size())) return nullptr;
        // Copied so the lock can be released before the device is built: its constructor takes the
        // same lock.
        className = state.classes[Slot];
    }
    // Converted to the base pointer before it becomes void*, because DestroyTestInstrument casts
    // back to exactly that type.
    return static_cast<VhMeasDevice*>(new TestInstrument(className));
}

void DestroyTestInstrument(void* object)
{
    static_cast<VhMeasDevice*>(object)->Destroy();
}

template <int... Slots>
constexpr VhModuleCreateFunc kTestInstrumentCreators[] = {&CreateTestInstrument<Slots>...};

// The sequence 0 to 15 is deduced into Slots, which names the array instance; element i creates
// the class in slot i.
template <int... Slots>
constexpr const VhModuleCreateFunc* TestInstrumentCreators(std::integer_sequence<int, Slots...>)
{
    return kTestInstrumentCreators<Slots...>;
}

// The create function of each class slot: the manager's create call carries no class name.
const VhModuleCreateFunc* const kTestInstrumentCreateFuncs =
    TestInstrumentCreators(std::make_integer_sequence<int, kTestInstrumentSlots>());

// The slot is reserved under the lock, but the registration callback runs without it, so a
// callback that creates a device at once wouldn't deadlock.
void RegisterTestInstrumentClass(const std::string& name)
{
    TestInstrumentState& state = State();
    VhRegisterModuleFunc registerModule = nullptr;
    int slot = 0;
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (static_cast<int>(state.classes.size()) >= kTestInstrumentSlots) return;
        slot = static_cast<int>(state.classes.size());
        state.classes.push_back(name);
        registerModule = state.registerModule;
    }
    if (registerModule)
        registerModule(kTestInstrumentCreateFuncs[slot], &DestroyTestInstrument, name.c_str(),
                       "VhMeasDevice");
}

void RunTestInstrumentScript(const std::string& script)
{
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::vector<std::string> f = SplitTestInstrumentLine(line);
        // Missing trailing fields read as empty, so "button|A" queues an empty button answer and
        // nothing reads past the end.
        const auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
        // Handled before the lock is taken, because registering a class locks by itself.
        if (f[0] == "class")
        {
            RegisterTestInstrumentClass(field(1));
            continue;
        }
        TestInstrumentState& state = State();
        // Taken anew for each line, so a device on another thread may see a script half applied. A
        // line with an unknown first word is skipped.
        const std::lock_guard<std::mutex> lock(state.mutex);
        // An answer or mode replaces the earlier one, while failures, buttons, strips and readings
        // queue up in script order.
        if (f[0] == "answer")
            state.answers[{field(1), field(2)}] = field(3);
        else if (f[0] == "fail")
            state.failures[{field(1), field(2)}].push_back({field(3), field(4)});
        else if (f[0] == "button")
            state.buttons[field(1)].push_back(field(2));
        else if (f[0] == "strip")
            state.strips[field(1)].push_back(field(2));
        else if (f[0] == "mode")
            state.modes[field(1)] = std::atoi(field(2).c_str());
        else if (f[0] == "trigger")
            state.triggers.insert(field(1));
        else if (f[0] == "reading")
        {
            // "reading|A|Lab|50 0 -3" queues three values. Parsing stops at the first text that
            // isn't a number and keeps the values before it.
            TestInstrumentReading reading{field(2), {}};
            std::istringstream numbers(field(3));
            double number = 0.0;
            while (numbers >> number)
                reading.values.push_back(number);
            state.readings[field(1)].push_back(reading);
        }
    }
}

// Returns "?" for an unknown command, which the exported function turns into -1. Script and Thread
// come before the lock below, Script because it locks by itself.
std::string RunTestInstrumentCommand(const std::string& command, const std::string& text)
{
    TestInstrumentState& state = State();
    if (command == "Script")
    {
        RunTestInstrumentScript(text);
        return "";
    }
    if (command == "Thread") return TestInstrumentThreadId();
    if (command == "BaseQuery")
    {
        // The Itanium vtable of a class that keeps the base Query: slot 11 holds it.
        BareTestInstrument bare;
        // The object starts with its vtable pointer, so reading the object as a pointer to a table
        // gives the function addresses.
        void* const* table = *reinterpret_cast<void* const* const*>(&bare);
        char address[32];
        std::snprintf(address, sizeof(address), "%p", table[11]);
        return address;
    }
    std::unique_lock<std::mutex> lock(state.mutex);
    if (command == "End")
    {
        state.ended = true;
        state.changed.notify_all();
        return "";
    }
    if (command == "FinishRun")
    {
        ++state.finished;
        state.changed.notify_all();
        return "";
    }
    if (command == "Colors")
    {
        std::string out;
        for (const std::string& color : state.colors)
            out += color + "\n";
        // Emptied after reading, so each ask returns the colours since the last one; "Calls" keeps
        // its log until Reset.
        state.colors.clear();
        return out;
    }
    if (command == "WaitBlocked")
    {
        // Returns at once if a run is already blocked. Otherwise the calling thread sleeps, so it
        // must not be the thread that is to start the run.
        state.changed.wait(lock, [&] { return state.blocked > 0; });
        return "";
    }
    // Device numbers, the live count and the blocked count survive: devices may still exist and
    // will lower the live count when they go. Slots are handed out from 0 again.
    if (command == "Reset")
    {
        const VhRegisterModuleFunc registerModule = state.registerModule;
        state.answers.clear();
        state.failures.clear();
        state.buttons.clear();
        state.strips.clear();
        state.readings.clear();
        state.modes.clear();
        state.triggers.clear();
        state.calls.clear();
        state.colors.clear();
        state.classes.clear();
        state.cancels = 0;
        state.ended = false;
        state.registerModule = registerModule;
        return "";
    }
    if (command == "Live") return std::to_string(state.live);
    if (command == "Calls")
    {
        std::string out;
        for (const std::string& call : state.calls)
            out += call + "\n";
        return out;
    }
    return "?";
}
} // namespace

extern "C"
{
    VH_PLUGIN_EXPORT void RegisterModules(VhRegisterModuleFunc registerModule)
    {
        TestInstrumentState& state = State();
        const std::lock_guard<std::mutex> lock(state.mutex);
        // Nothing is registered yet; the pointer is kept for the class lines of later scripts.
        state.registerModule = registerModule;
    }

    VH_PLUGIN_EXPORT void UnRegisterModules(VhUnregisterModuleFunc unregisterModule)
    {
        TestInstrumentState& state = State();
        std::vector<std::string> classes;
        {
            const std::lock_guard<std::mutex> lock(state.mutex);
            // Copied so the callbacks below run without the lock. They identify each class by its
            // name alone, with null functions.
            classes = state.classes;
            state.registerModule = nullptr;
        }
        for (const std::string& name : classes)
            unregisterModule(nullptr, nullptr, name.c_str());
    }

    // Commands: "Script" (text: lines of '|'-separated fields: class, answer, fail, button,
    // strip, reading, mode, trigger), "End", "Reset", "WaitBlocked", "FinishRun" (the blocked
    // table runs end as measured), "Calls" (one line per call: device, class, operation, key,
    // value, thread), "Colors" (one line per colour given since the last ask: type, colon,
    // values), "Live", "Thread", "BaseQuery". The answer is cut to the buffer; the result is the
    // answer's full length, -1 for an unknown command.
    VH_PLUGIN_EXPORT int32_t VhTestInstrumentControl(const char* command, const char* text,
                                                     char* answer, int32_t answerSize)
    {
        const std::string result =
            RunTestInstrumentCommand(command ? command : "", text ? text : "");
        if (result == "?") return -1;
        if (answer && answerSize > 0)
        {
            // A 10-character result with a size of 4 stores three characters and a terminator and
            // still returns 10, which tells the caller that it was cut.
            const size_t length = std::min(result.size(), static_cast<size_t>(answerSize) - 1);
            std::memcpy(answer, result.data(), length);
            answer[length] = 0;
        }
        return static_cast<int32_t>(result.size());
    }
}
