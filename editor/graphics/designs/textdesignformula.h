#pragma once

// The small formula language of design number fields: the variables it
// reads, its compiled form and the evaluator. Compiled programs are shared
// and never change, so rendering threads evaluate them without a lock.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace editor {

// What a formula can read: seconds, frame, progress 0..1, letter number and count.
struct FormulaVars
{
    double t = 0.0;
    double f = 0.0;
    double p = 0.0;
    double i = 0.0;
    double n = 1.0;
};

struct Program
{
    static constexpr int kMaxNodes = 200;

    enum NodeKind : std::uint8_t {
        Number = 0,
        Variable = 1,
        Negation = 2,
        Sum = 3,
        Difference = 4,
        Product = 5,
        Quotient = 6,
        Remainder = 7,
        Power = 8,
        Call = 9,
    };

    struct Node
    {
        std::uint8_t kind = Number;
        double value = 0.0;
        int variable = 0;
        int function = 0;
        int a = -1;
        int b = -1;
        int c = -1;
    };

    // Operands always come before the node that uses them.
    std::vector<Node> nodes;
    int root = -1;
    bool usesTime = false;
    QString error;

    // The value of one node; an index or kind out of range gives 0.
    double evaluate(int node, const FormulaVars &vars) const;
    static double evaluate(const Program &program, int node, const FormulaVars &vars)
    {
        return program.evaluate(node, vars);
    }
};

// Compiles one text (no cache); the program's error is empty when it is valid.
class FormulaParser
{
public:
    explicit FormulaParser(const QString &text);
    Program compile();

private:
    int parseSum();
    int parseProduct();
    int parseFactor();
    int parsePrimary();
    int push(const Program::Node &node);
    int fail(const QString &why);
    void skipSpaces();
    bool accept(QChar ch);
    bool peek(QChar ch);
    QString nextCharacters() const;

    QString m_text;
    Program m_program;
    int m_pos = 0;
    int m_depth = 0;
};

} // namespace editor
