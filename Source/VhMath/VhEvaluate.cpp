/*
 * Computes formulas directly from their text, without building a tree. NextToken cuts off one
 * token at a time, and the parse methods form a chain of rising precedence from ParseSum over
 * ParseTerm and ParsePower to ParsePrimary, which returns to ParseSum for parentheses, arguments
 * and assigned values. Each of these four starts with its first token already current and leaves
 * the token after its expression current. Arithmetic and comparisons go through the virtual
 * CallFunction, so the value type defines what they mean. Variables stay in the object from one
 * evaluation to the next.
 */
#include "VhEvaluate.h"

#include "VhError.h"
#include "VhRandom.h"
#include "VhVector.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace
{
bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Names and numbers share this set, so a number takes letters that follow it: "2x" and "1e5" are
// single number tokens, which NumberFromText refuses because of the letter.
bool IsTokenChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '.';
}

// A compound assignment has the symbol of its plain operator, so "a += 2" runs the same function
// as "a + 2".
const char* OperatorSymbol(int32_t kind)
{
    switch (kind)
    {
    case VhTokenPlus:
    case VhTokenAddAssign:
        return "+";
    case VhTokenMinus:
    case VhTokenSubAssign:
        return "-";
    case VhTokenTimes:
    case VhTokenMulAssign:
        return "*";
    case VhTokenDivide:
    case VhTokenDivAssign:
        return "/";
    case VhTokenPower:
        return "^";
    case VhTokenEqual:
        return "==";
    case VhTokenLess:
        return "<";
    case VhTokenGreater:
        return ">";
    case VhTokenNot:
        return "!";
    case VhTokenTilde:
        return "~";
    }
    return "";
}

template <class V> VhRefArray<V> Arguments(const V& a)
{
    VhRefArray<V> args;
    args.Append(a);
    return args;
}

template <class V> VhRefArray<V> Arguments(const V& a, const V& b)
{
    VhRefArray<V> args;
    args.Append(a);
    args.Append(b);
    return args;
}
} // namespace

// The throw comes before the increment, and the destructor does not run for a guard whose
// constructor threw, so the depth stays balanced. A pair of parentheses costs three levels
// (ParseSum, ParsePower, ParsePrimary): 199 nested pairs fit into 600, and 200 do not.
template <class V> VhEvaluateBase<V>::DepthGuard::DepthGuard(VhEvaluateBase& owner) : m_Owner(owner)
{
    if (m_Owner.m_Depth >= MaxDepth) VH_THROW_MSG(VhFormatErr, "Formula nested too deeply");
    ++m_Owner.m_Depth;
}

template <class V> void VhEvaluateBase<V>::SetText(const VhString& text)
{
    m_Text = text;
    m_Position = 0;
}

template <class V> V VhEvaluateBase<V>::Evaluate()
{
    V result = DefaultValue();
    m_Position = 0;
    m_Depth = 0;
    NextToken();
    // The value of the last expression is the result: "a = 2; a * 3" gives 6. Empty statements
    // keep the value before them, and a text with no expression gives the default value. Two
    // expressions without a separator, as in "1 2", are a format error.
    while (m_TokenKind != VhTokenEnd)
    {
        if (m_TokenKind != VhTokenSeparator) result = ParseSum();
        if (m_TokenKind == VhTokenEnd) break;
        if (m_TokenKind != VhTokenSeparator) VH_THROW(VhFormatErr);
        NextToken();
    }
    return result;
}

template <class V> V VhEvaluateBase<V>::EvaluateText(const VhString& text)
{
    SetText(text);
    return Evaluate();
}

template <class V> void VhEvaluateBase<V>::ClearVariables()
{
    m_Variables.RemoveAll();
}

template <class V> void VhEvaluateBase<V>::SetVariable(const VhString& name, const V& value)
{
    m_Variables.GetOrAdd(name) = value;
}

// Reading a name that was not set is an error rather than a default value, while SetVariable
// creates the entry when needed.
template <class V> V VhEvaluateBase<V>::GetVariable(const VhString& name)
{
    int32_t i = m_Variables.FindKey(name);
    if (i < 0)
    {
        VhString text = VhString("Undefined: ") + name;
        VH_THROW_MSG(VhEvaluationErr, text.CStr());
    }
    return m_Variables.GetValueAt(i);
}

// Scans from the start of the text and so moves the position and the current token; it must not be
// called in the middle of a parse. The text argument matters only for names and numbers. Names
// inside comments are not found, and a character that starts no token throws as it does in
// Evaluate.
template <class V> bool VhEvaluateBase<V>::ContainsToken(int32_t kind, const VhString& text)
{
    m_Position = 0;
    for (;;)
    {
        NextToken();
        if (m_TokenKind == kind)
        {
            if (kind != VhTokenName && kind != VhTokenNumber) return true;
            if (m_TokenText == text) return true;
        }
        if (m_TokenKind == VhTokenEnd) return false;
    }
}

template <class V> void VhEvaluateBase<V>::NextToken()
{
    m_TokenKind = VhTokenNone;
    char c = GetChar();
    for (;;)
    {
        if (c == ' ' || c == '\t')
        {
            c = NextChar();
        }
        else if (c == '#')
        {
            // The comment takes its line end with it, so that line end separates nothing.
            do
                c = NextChar();
            while (c != 0 && c != '\r' && c != '\n');
            if (c != 0) c = NextChar();
        }
        else
        {
            break;
        }
    }

    if (c == 0)
    {
        m_TokenKind = VhTokenEnd;
        return;
    }
    if (IsDigit(c) || c == '.')
    {
        m_TokenText = ReadTokenText();
        m_TokenKind = VhTokenNumber;
        return;
    }
    if (IsLetter(c))
    {
        m_TokenText = ReadTokenText();
        m_TokenKind = VhTokenName;
        return;
    }

    // The second variable holds the kind the token becomes when '=' follows directly, which turns
    // "+" into "+=" and "=" into "==". With a blank between them they remain two tokens.
    int32_t kind = VhTokenNone;
    int32_t compound = VhTokenNone;
    switch (c)
    {
    case '\n':
    case '\r':
    case ',':
    case ';':
        kind = VhTokenSeparator;
        break;
    case '[':
        kind = VhTokenOpenBracket;
        break;
    case ']':
        kind = VhTokenCloseBracket;
        break;
    case '(':
        kind = VhTokenOpenParen;
        break;
    case ')':
        kind = VhTokenCloseParen;
        break;
    case '^':
        kind = VhTokenPower;
        break;
    case '<':
        kind = VhTokenLess;
        break;
    case '>':
        kind = VhTokenGreater;
        break;
    case '!':
        kind = VhTokenNot;
        break;
    case '~':
        kind = VhTokenTilde;
        break;
    case '=':
        kind = VhTokenAssign;
        compound = VhTokenEqual;
        break;
    case '+':
        kind = VhTokenPlus;
        compound = VhTokenAddAssign;
        break;
    case '-':
        kind = VhTokenMinus;
        compound = VhTokenSubAssign;
        break;
    case '*':
        kind = VhTokenTimes;
        compound = VhTokenMulAssign;
        break;
    case '/':
        kind = VhTokenDivide;
        compound = VhTokenDivAssign;
        break;
    default:
        VH_THROW(VhFormatErr);
    }
    c = NextChar();
    if (compound != VhTokenNone && c == '=')
    {
        kind = compound;
        NextChar();
    }
    m_TokenKind = kind;
}

// Comparisons have the same rank as plus and minus, and all are taken from left to right: 10 - 3 -
// 2 is 5, and "1 + 2 < 4 + 1" is ((1 + 2) < 4) + 1, which is 2 for doubles.
template <class V> V VhEvaluateBase<V>::ParseSum()
{
    DepthGuard guard(*this);
    V value = ParseTerm();
    for (;;)
    {
        // Kept in a local because reading the right operand overwrites the member.
        int32_t kind = m_TokenKind;
        if (kind != VhTokenPlus && kind != VhTokenMinus && kind != VhTokenEqual &&
            kind != VhTokenLess && kind != VhTokenGreater)
            return value;
        NextToken();
        V right = ParseTerm();
        value = CallFunction(OperatorSymbol(kind), Arguments(value, right));
    }
}

// Also from left to right: 12 / 3 * 2 is 8.
template <class V> V VhEvaluateBase<V>::ParseTerm()
{
    V value = ParsePower();
    for (;;)
    {
        int32_t kind = m_TokenKind;
        if (kind != VhTokenTimes && kind != VhTokenDivide) return value;
        NextToken();
        V right = ParsePower();
        value = CallFunction(OperatorSymbol(kind), Arguments(value, right));
    }
}

template <class V> V VhEvaluateBase<V>::ParsePower()
{
    DepthGuard guard(*this);
    V value = ParsePrimary();
    while (m_TokenKind == VhTokenPower)
    {
        NextToken();
        // Recursing for the right side makes powers group from the right: 2 ^ 3 ^ 2 is 2 ^ 9 =
        // 512. The inner call takes all further powers, so the loop body runs at most once.
        V right = ParsePower();
        value = CallFunction("^", Arguments(value, right));
    }
    return value;
}

template <class V> V VhEvaluateBase<V>::ParsePrimary()
{
    DepthGuard guard(*this);
    V value = DefaultValue();
    switch (m_TokenKind)
    {
    case VhTokenName:
    {
        // Copied because the next name or number token overwrites the member.
        VhString name = m_TokenText;
        NextToken();
        int32_t kind = m_TokenKind;
        if (kind == VhTokenOpenParen)
        {
            VhRefArray<V> args = ParseArguments();
            value = CallFunction(name, args);
            // ParseArguments stops on the closing parenthesis, which is stepped over here.
            NextToken();
        }
        else if (kind == VhTokenAssign)
        {
            NextToken();
            // An assignment is itself a value and takes the whole sum to its right: "b = a = 3"
            // sets both, and "2 * a = 3 + 1" sets a to 4 and yields 8.
            value = ParseSum();
            SetVariable(name, value);
        }
        else if (kind >= VhTokenAddAssign && kind <= VhTokenDivAssign)
        {
            NextToken();
            // The old value is read before the right side runs, which may assign the same name:
            // after "a = 2", "a += a = 5" gives 7. An undefined name throws before the right side
            // is evaluated.
            V left = GetVariable(name);
            V right = ParseSum();
            value = CallFunction(OperatorSymbol(kind), Arguments(left, right));
            SetVariable(name, value);
        }
        else
        {
            value = GetVariable(name);
        }
        break;
    }
    case VhTokenNumber:
        value = NumberValue();
        NextToken();
        break;
    case VhTokenOpenBracket:
        value = ParseBracket();
        NextToken();
        break;
    case VhTokenOpenParen:
        NextToken();
        value = ParseSum();
        if (m_TokenKind != VhTokenCloseParen) VH_THROW(VhFormatErr);
        NextToken();
        break;
    case VhTokenPlus:
    case VhTokenMinus:
    case VhTokenNot:
    case VhTokenTilde:
    {
        int32_t kind = m_TokenKind;
        NextToken();
        // The operand is a primary, so a sign binds tighter than a power: "-2 ^ 2" is 4. Signs may
        // be stacked, as in "--3".
        V operand = ParsePrimary();
        value = CallFunction(OperatorSymbol(kind), Arguments(operand));
        break;
    }
    // Also reached when an operand is missing, as in "1 +" or "()".
    default:
        VH_THROW(VhFormatErr);
    }
    return value;
}

template <class V> V VhEvaluateBase<V>::CallFunction(const VhString&, const VhRefArray<V>&)
{
    VH_THROW(VhUndefProc);
}

template <class V> V VhEvaluateBase<V>::NumberValue()
{
    VH_THROW(VhUndefProc);
}

// VhEvaluateDouble does not override this, so a '[' where a value is expected throws VhUndefProc
// in scalar formulas.
template <class V> V VhEvaluateBase<V>::ParseBracket()
{
    VH_THROW(VhUndefProc);
}

// 0 stands for the end of the text, so a zero character inside the text ends the formula too.
template <class V> char VhEvaluateBase<V>::GetChar()
{
    if (m_Position < 0 || m_Position >= m_Text.Length()) return 0;
    return m_Text.CStr()[m_Position];
}

// The position stops at the text's length, so reading on at the end keeps returning 0.
template <class V> char VhEvaluateBase<V>::NextChar()
{
    if (m_Position < m_Text.Length()) ++m_Position;
    return GetChar();
}

template <class V> V VhEvaluateBase<V>::DefaultValue()
{
    return V();
}

// Accepts decimal, "0x" and "0b" texts, each with an optional fraction. The first dot is the point
// and later ones are ignored: "1.2.3" is 1.23. A text without digits, such as "." or "0x", is 0.
template <class V> double VhEvaluateBase<V>::NumberFromText()
{
    const char* text = m_TokenText.CStr();
    int32_t length = m_TokenText.Length();
    int base = 10;
    int32_t i = 0;
    if (length >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        i = 2;
    }
    else if (length >= 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B'))
    {
        base = 2;
        i = 2;
    }

    // Digits without the dots, and how many of them stand before the point.
    std::string digits;
    int32_t integral = -1;
    for (; i < length; ++i)
    {
        char c = text[i];
        if (c == '.')
        {
            if (integral < 0) integral = static_cast<int32_t>(digits.size());
            continue;
        }
        int d = IsDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
        if (!IsTokenChar(c) || d >= base)
            VH_THROW_MSG(VhFormatErr, (VhString("Bad digit in number: ") + m_TokenText).CStr());
        digits.push_back(c);
    }
    if (integral < 0) integral = static_cast<int32_t>(digits.size());
    if (digits.empty()) return 0.0;

    if (base == 10)
    {
        // Decimal texts are converted with correct rounding, independent of the locale.
        std::string number = integral == 0 ? std::string("0") : digits.substr(0, integral);
        if (integral < static_cast<int32_t>(digits.size()))
            number.append(".").append(digits, integral);
        double value = 0.0;
        auto result = std::from_chars(number.data(), number.data() + number.size(), value);
        if (result.ec == std::errc::result_out_of_range)
            return std::numeric_limits<double>::infinity();
        return value;
    }

    // Powers of two are exact, so the positional sum is exact up to 53 bits.
    double value = 0.0;
    double scale = 1.0;
    // "0x1A.8" has the digits 1A8 with two before the point: 1 * 16 + 10 = 26, then 8 / 16 = 0.5,
    // together 26.5.
    for (size_t k = 0; k < digits.size(); ++k)
    {
        char c = digits[k];
        int d = IsDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
        if (static_cast<int32_t>(k) < integral)
        {
            value = value * base + d;
        }
        else
        {
            scale /= base;
            value += d * scale;
        }
    }
    return value;
}

template <class V> VhString VhEvaluateBase<V>::ReadTokenText()
{
    int32_t start = m_Position;
    char c = GetChar();
    while (IsTokenChar(c))
        c = NextChar();
    return m_Text.Mid(start, m_Position - start);
}

// Expects the opening parenthesis as the current token and returns with the closing one current.
// Any separator divides arguments, a semicolon or line end as well as a comma. At least one
// argument is needed, since ParseSum refuses an immediate ')'.
template <class V> VhRefArray<V> VhEvaluateBase<V>::ParseArguments()
{
    if (m_TokenKind != VhTokenOpenParen) VH_THROW(VhFormatErr);
    VhRefArray<V> args;
    for (;;)
    {
        NextToken();
        args.Append(ParseSum());
        if (m_TokenKind == VhTokenCloseParen) return args;
        if (m_TokenKind != VhTokenSeparator) VH_THROW(VhFormatErr);
    }
}

// The member bodies are in this source only, so other sources can link just the value types
// instantiated here; a further one needs its own line.
template class VhEvaluateBase<double>;
template class VhEvaluateBase<VhMatrix>;

double VhEvaluateDouble::DefaultValue()
{
    return 0.0;
}

double VhEvaluateDouble::NumberValue()
{
    return NumberFromText();
}

VhScalarFunction VhFindScalarFunction(const VhString& name)
{
    struct Function
    {
        const char* name;
        VhScalarFunction apply;
    };
    // Lambdas without captures convert to plain function pointers, so a new function needs only a
    // row here. "frac" keeps the sign: -1.25 gives -0.25.
    static const Function functions[] = {
        {"exp", [](double x) { return std::exp(x); }},
        {"sin", [](double x) { return std::sin(x); }},
        {"cos", [](double x) { return std::cos(x); }},
        {"tan", [](double x) { return std::tan(x); }},
        {"log", [](double x) { return std::log(x); }},
        {"log10", [](double x) { return std::log10(x); }},
        {"sqrt", [](double x) { return std::sqrt(x); }},
        {"abs", [](double x) { return std::fabs(x); }},
        {"fabs", [](double x) { return std::fabs(x); }},
        {"frac", [](double x) { return x - std::trunc(x); }},
    };
    for (const Function& function : functions)
        if (name == function.name) return function.apply;
    return nullptr;
}

// The argument count is looked at before the name, which is how "-" can negate one value and
// subtract two. A known name with the wrong count, such as sin with two arguments, ends at the
// throw below.
double VhEvaluateDouble::CallFunction(const VhString& name, const VhRefArray<double>& args)
{
    int32_t n = args.GetCount();
    VhVector x(n);
    for (int32_t i = 0; i < n; ++i)
        x[i] = args.GetAt(i);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    if (n == 1)
    {
        double a = x[0];
        if (name == "+" || name == "~") return a;
        if (name == "-") return -a;
        // A zero divisor gives NaN, not infinity, both here and for "/".
        if (name == "!") return a == 0.0 ? nan : 1.0 / a;
        if (const VhScalarFunction function = VhFindScalarFunction(name)) return function(a);
        if (name == "rnd")
        {
            // One generator serves all evaluators of this class, and its sequence runs on from one
            // formula to the next.
            static VhRandom generator(VhEvaluateRandomSeed);
            return generator.Uniform(0.0, a);
        }
    }
    else if (n == 2)
    {
        double a = x[0];
        double b = x[1];
        if (name == "+") return a + b;
        if (name == "-") return a - b;
        if (name == "*") return a * b;
        if (name == "/") return b == 0.0 ? nan : a / b;
        if (name == "^" || name == "pow") return std::pow(a, b);
        if (name == "<") return a < b ? 1.0 : 0.0;
        if (name == ">") return a > b ? 1.0 : 0.0;
        if (name == "==") return a == b ? 1.0 : 0.0;
        if (name == "atan2") return std::atan2(a, b);
    }

    // These take any number of arguments from one up; "norm" is the mean here, the same as "avg".
    if (n >= 1)
    {
        if (name == "min") return x.Min(-1, -1);
        if (name == "max") return x.Max(-1, -1);
        if (name == "sum") return x.Sum(-1, -1);
        if (name == "avg" || name == "norm") return x.Mean(-1, -1);
    }
    // The condition holds from 0.5 upward in magnitude: -0.7 is true, while 0.4 and NaN are false.
    // Both branches were evaluated before the call, so "if(0, a = 1, b = 2)" returns 2 but sets
    // both variables.
    if (n == 3 && name == "if") return std::fabs(x[0]) >= 0.5 ? x[1] : x[2];
    VH_THROW_MSG(VhUndefProc, (VhString("Unknown function: ") + name).CStr());
}
