/*
 * Turns a formula's text into a flat list of nodes and works out its number from them. compile()
 * descends from parseSum through parseProduct and parseFactor to parsePrimary, which returns to
 * parseSum for brackets and arguments, so tighter operators are grouped first. The levels share
 * one text position, depth count and program; each pushes a node after its operands and hands back
 * its index, or -1 once fail() has noted a reason. evaluate() then walks the nodes from an index,
 * taking the variables as an argument, so one compiled program serves many frames and letters.
 */
#include "editor/graphics/designs/textdesignformula.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Equal to TextDesign::kMaxFormulaLength; change both together.
constexpr int kMaxFormulaLength = 300;
// Bounds the parser's recursion. parseSum and parseFactor both count, so a bracket pair costs two
// levels: 19 nested pairs reach 2*(19+1) = 40 and pass, 20 fail.
constexpr int kMaxDepth = 40;
constexpr double kTinyDivisor = 1e-12;
// Times 1000 this is 1e15, well inside the 64-bit integer a huge seed is cast to.
constexpr double kMaxSeed = 1e12;

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::TextDesign", text);
}

struct Function
{
    const char *name;
    int arguments;
};

// Index order is the stored function number.
constexpr Function kFunctions[] = {{"sin", 1},  {"cos", 1},   {"tan", 1},   {"abs", 1},  {"min", 2},
                                   {"max", 2},  {"clamp", 3}, {"floor", 1}, {"ceil", 1}, {"round", 1},
                                   {"sqrt", 1}, {"pow", 2},   {"rand", 1}};

// Keeps no state: equal seeds give equal numbers, so a frame drawn again looks the same. Seeds
// count in thousandths, so rand(0.0004) equals rand(0).
double splitMixUnit(double seed)
{
    const double limited = std::clamp(seed, -kMaxSeed, kMaxSeed) * 1000.0;
    auto state = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::round(limited)));
    std::uint64_t z = state + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 31);
    // The top 53 bits fit a double exactly, so the result is at least 0 and below 1.
    return double(z >> 11) * 0x1.0p-53;
}

} // namespace

// Applies no limit to the result; formulaValue() is the one declared to do that. An index outside
// the list gives 0, which covers the root -1 of a failed compile.
double Program::evaluate(int node, const FormulaVars &vars) const
{
    if (node < 0 || node >= int(nodes.size()))
        return 0.0;
    const Node &n = nodes[size_t(node)];
    switch (n.kind) {
    case Number:
        return n.value;
    case Variable:
        // These numbers are positions in parsePrimary's "tfpin"; keep both in step.
        switch (n.variable) {
        case 0:
            return vars.t;
        case 1:
            return vars.f;
        case 2:
            return vars.p;
        case 3:
            return vars.i;
        case 4:
            return vars.n;
        default:
            return 0.0;
        }
    case Negation:
        return -evaluate(n.a, vars);
    case Sum:
        return evaluate(n.a, vars) + evaluate(n.b, vars);
    case Difference:
        return evaluate(n.a, vars) - evaluate(n.b, vars);
    case Product:
        return evaluate(n.a, vars) * evaluate(n.b, vars);
    case Quotient:
    case Remainder: {
        // Checked before dividing, so 5/0 gives 0 and not infinity. fmod keeps the dividend's
        // sign: -7%3 is -1.
        const double divisor = evaluate(n.b, vars);
        if (std::fabs(divisor) < kTinyDivisor)
            return 0.0;
        const double dividend = evaluate(n.a, vars);
        return n.kind == Quotient ? dividend / divisor : std::fmod(dividend, divisor);
    }
    case Power:
        return std::pow(evaluate(n.a, vars), evaluate(n.b, vars));
    case Call: {
        const double x = evaluate(n.a, vars);
        // Case numbers are indexes into kFunctions, so a new function goes at its end with a new
        // case here.
        switch (n.function) {
        case 0:
            return std::sin(x);
        case 1:
            return std::cos(x);
        case 2:
            return std::tan(x);
        case 3:
            return std::fabs(x);
        case 4:
            return std::min(x, evaluate(n.b, vars));
        case 5:
            return std::max(x, evaluate(n.b, vars));
        case 6: {
            const double lo = evaluate(n.b, vars);
            const double hi = evaluate(n.c, vars);
            // Sorting the bounds lets them come in either order: clamp(12,10,0) gives 10.
            const double low = std::min(lo, hi);
            const double high = std::max(lo, hi);
            return x < low ? low : (x > high ? high : x);
        }
        case 7:
            return std::floor(x);
        case 8:
            return std::ceil(x);
        case 9:
            return std::round(x);
        case 10:
            return std::sqrt(std::max(x, 0.0));
        case 11:
            return std::pow(x, evaluate(n.b, vars));
        case 12:
            return splitMixUnit(x);
        default:
            return 0.0;
        }
    }
    default:
        return 0.0;
    }
}

FormulaParser::FormulaParser(const QString &text)
    : m_text(text)
{
}

Program FormulaParser::compile()
{
    m_program = Program();
    m_pos = 0;
    m_depth = 0;
    if (m_text.trimmed().isEmpty()) {
        m_program.error = tr("The formula is empty.");
        return m_program;
    }
    if (m_text.size() > kMaxFormulaLength) {
        m_program.error = tr("The formula is too long.");
        return m_program;
    }
    const int root = parseSum();
    skipSpaces();
    // parseSum stops at the first character it cannot use. Without this check "2 3" would compile
    // as 2 and lose the rest.
    if (m_program.error.isEmpty() && m_pos < m_text.size())
        fail(tr("Not understood at \"%1\".").arg(nextCharacters()));
    m_program.root = m_program.error.isEmpty() ? root : -1;
    return m_program;
}

// Keeps the first reason, the one nearest the trouble, and returns -1 so that callers can return
// its result directly.
int FormulaParser::fail(const QString &why)
{
    if (m_program.error.isEmpty())
        m_program.error = why;
    return -1;
}

void FormulaParser::skipSpaces()
{
    while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
        ++m_pos;
}

// Moves past spaces even without a match; callers rely on m_pos then standing on the operator.
bool FormulaParser::peek(QChar ch)
{
    skipSpaces();
    return m_pos < m_text.size() && m_text.at(m_pos) == ch;
}

bool FormulaParser::accept(QChar ch)
{
    if (!peek(ch))
        return false;
    ++m_pos;
    return true;
}

QString FormulaParser::nextCharacters() const
{
    return m_text.mid(m_pos, 8);
}

// Returns an index, not a pointer, because the vector may move its nodes as it grows.
int FormulaParser::push(const Program::Node &node)
{
    if (int(m_program.nodes.size()) >= Program::kMaxNodes)
        return fail(tr("The formula is too long."));
    m_program.nodes.push_back(node);
    return int(m_program.nodes.size()) - 1;
}

int FormulaParser::parseSum()
{
    if (++m_depth > kMaxDepth)
        return fail(tr("The formula has too many brackets."));
    int left = parseProduct();
    // Looping with the result as the new left side groups from the left: 8-3-2 is (8-3)-2 = 3.
    while (left >= 0 && (peek(QLatin1Char('+')) || peek(QLatin1Char('-')))) {
        const bool plus = m_text.at(m_pos) == QLatin1Char('+');
        ++m_pos;
        const int right = parseProduct();
        if (right < 0)
            return -1;
        Program::Node n;
        n.kind = plus ? Program::Sum : Program::Difference;
        n.a = left;
        n.b = right;
        left = push(n);
    }
    // Failing returns skip this, but -1 ends the parse and compile() resets the depth.
    --m_depth;
    return left;
}

int FormulaParser::parseProduct()
{
    int left = parseFactor();
    while (left >= 0 && (peek(QLatin1Char('*')) || peek(QLatin1Char('/')) || peek(QLatin1Char('%')))) {
        const QChar op = m_text.at(m_pos);
        ++m_pos;
        const int right = parseFactor();
        if (right < 0)
            return -1;
        Program::Node n;
        n.kind = op == QLatin1Char('*') ? Program::Product
            : op == QLatin1Char('/')    ? Program::Quotient
                                        : Program::Remainder;
        n.a = left;
        n.b = right;
        left = push(n);
    }
    return left;
}

int FormulaParser::parseFactor()
{
    if (++m_depth > kMaxDepth)
        return fail(tr("The formula has too many brackets."));
    int result = -1;
    if (accept(QLatin1Char('-'))) {
        // The minus takes a whole factor, power included, so -2^2 is -4.
        const int operand = parseFactor();
        if (operand < 0)
            return -1;
        Program::Node n;
        n.kind = Program::Negation;
        n.a = operand;
        result = push(n);
    } else if (accept(QLatin1Char('+'))) {
        result = parseFactor();
    } else {
        result = parsePrimary();
        if (result >= 0 && accept(QLatin1Char('^'))) {
            // Calling parseFactor again groups from the right, 2^3^2 being 2^9 = 512, and allows
            // 2^-1.
            const int exponent = parseFactor();
            if (exponent < 0)
                return -1;
            Program::Node n;
            n.kind = Program::Power;
            n.a = result;
            n.b = exponent;
            result = push(n);
        }
    }
    --m_depth;
    return result;
}

int FormulaParser::parsePrimary()
{
    skipSpaces();
    if (m_pos >= m_text.size())
        return fail(tr("The formula ends too early."));
    const QChar ch = m_text.at(m_pos);
    if (ch == QLatin1Char('(')) {
        ++m_pos;
        const int inner = parseSum();
        if (inner < 0)
            return -1;
        if (!accept(QLatin1Char(')')))
            return fail(tr("A bracket is not closed."));
        return inner;
    }
    if (ch.isDigit() || ch == QLatin1Char('.')) {
        const int start = m_pos;
        while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')))
            ++m_pos;
        if (m_pos < m_text.size() && (m_text.at(m_pos) == QLatin1Char('e') || m_text.at(m_pos) == QLatin1Char('E'))) {
            // Looks ahead without moving m_pos, so "2e3" is 2000 while "2e" leaves the e to be
            // reported.
            int at = m_pos + 1;
            if (at < m_text.size() && (m_text.at(at) == QLatin1Char('+') || m_text.at(at) == QLatin1Char('-')))
                ++at;
            if (at < m_text.size() && m_text.at(at).isDigit()) {
                while (at < m_text.size() && m_text.at(at).isDigit())
                    ++at;
                m_pos = at;
            }
        }
        const QString taken = m_text.mid(start, m_pos - start);
        bool ok = false;
        // QString::toDouble is locale-independent (C locale).
        const double value = taken.toDouble(&ok);
        if (!ok)
            return fail(tr("\"%1\" is not a number.").arg(taken));
        Program::Node n;
        n.kind = Program::Number;
        n.value = value;
        return push(n);
    }
    if (ch.isLetter() || ch == QLatin1Char('_')) {
        const int start = m_pos;
        // Takes the whole word first, so "tan" is never read as the variable t.
        while (m_pos < m_text.size() && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_')))
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start).toLower();
        static const char kVariables[] = "tfpin";
        if (name.size() == 1) {
            for (int v = 0; v < 5; ++v) {
                if (name.at(0) == QLatin1Char(kVariables[v])) {
                    Program::Node n;
                    n.kind = Program::Variable;
                    n.variable = v;
                    // Marks t, f and p, not i or n. The mere mention counts, even in "t*0".
                    if (v <= 2)
                        m_program.usesTime = true;
                    return push(n);
                }
            }
        }
        if (name == QLatin1String("pi") || name == QLatin1String("e")) {
            Program::Node n;
            n.kind = Program::Number;
            n.value = name == QLatin1String("pi") ? 3.141592653589793 : 2.718281828459045;
            return push(n);
        }
        for (int f = 0; f < int(std::size(kFunctions)); ++f) {
            if (name != QLatin1String(kFunctions[f].name))
                continue;
            if (!accept(QLatin1Char('(')))
                return fail(tr("%1 needs brackets: %1(...)").arg(name));
            const QString wrongCount = tr("%1 takes %2 numbers.").arg(name).arg(kFunctions[f].arguments);
            // Unused places stay -1, an index evaluate() answers with 0.
            int args[3] = {-1, -1, -1};
            for (int k = 0; k < kFunctions[f].arguments; ++k) {
                if (k > 0 && !accept(QLatin1Char(',')))
                    return fail(wrongCount);
                args[k] = parseSum();
                if (args[k] < 0)
                    return -1;
            }
            if (!accept(QLatin1Char(')')))
                return fail(wrongCount);
            Program::Node n;
            n.kind = Program::Call;
            n.function = f;
            n.a = args[0];
            n.b = args[1];
            n.c = args[2];
            return push(n);
        }
        return fail(tr("\"%1\" is not known. Use t, f, p, i, n and the listed functions.").arg(name));
    }
    return fail(tr("Not understood at \"%1\".").arg(nextCharacters()));
}

} // namespace editor
