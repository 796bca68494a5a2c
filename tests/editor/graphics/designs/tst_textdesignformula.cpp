// Design formulas: values and messages of the language, its limits, the
// shared cache and the services built on it.
#include "editor/graphics/designs/textdesign.h"

#include <QTest>

#include <cmath>

using namespace editor;

// Feeds formula texts to the static functions of TextDesign and checks what comes back: a number,
// an error message, or whether the result depends on time. Each _data slot fills the rows for the
// slot it is named after, which runs once per row. A text in values_data() must evaluate and
// report no error; one in errors_data() must give its exact message, the value 0 and a cleared
// valid flag. cache() works on the compiled programs directly.
class TestTextDesignFormula : public QObject
{
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void errors_data();
    void errors();
    void randomIsRepeatable();
    void usesTime_data();
    void usesTime();
    void cache();
    void field();
};

void TestTextDesignFormula::values_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("i");
    QTest::addColumn<double>("value");
    QTest::newRow("example at 0") << "20*sin(t*4 + i*0.6)" << 0.0 << 0.0 << 0.0;
    QTest::newRow("example later") << "20*sin(t*4 + i*0.6)" << 0.5 << 2.0 << 20 * std::sin(0.5 * 4 + 2 * 0.6);
    // Power binds tighter than a leading minus: -(2^2), not (-2)^2.
    QTest::newRow("negated power") << "-2^2" << 0.0 << 0.0 << -4.0;
    // Grouped as 2^(3^2) = 2^9 = 512; from the left it would be 8^2 = 64.
    QTest::newRow("power from the right") << "2^3^2" << 0.0 << 0.0 << 512.0;
    QTest::newRow("negative exponent") << "2^-1" << 0.0 << 0.0 << 0.5;
    QTest::newRow("remainder") << "7 % 3" << 0.0 << 0.0 << 1.0;
    QTest::newRow("negative remainder") << "-7 % 3" << 0.0 << 0.0 << -1.0;
    // Arithmetic with no usable result gives 0 and still counts as valid, as do sqrt(-4) and
    // pow(-8, 1/3) below.
    QTest::newRow("divide by zero") << "1/0" << 0.0 << 0.0 << 0.0;
    QTest::newRow("upper case names") << "SIN(PI/2)" << 0.0 << 0.0 << 1.0;
    // The bounds may come in either order: 10 and 0 act as 0 to 10, so 5 stays, and -1 in the next
    // row rises to 0.
    QTest::newRow("clamp reversed") << "clamp(5, 10, 0)" << 0.0 << 0.0 << 5.0;
    QTest::newRow("clamp below") << "clamp(-1, 10, 0)" << 0.0 << 0.0 << 0.0;
    QTest::newRow("sqrt negative") << "sqrt(-4)" << 0.0 << 0.0 << 0.0;
    QTest::newRow("round half away") << "round(-2.5)" << 0.0 << 0.0 << -3.0;
    QTest::newRow("pow") << "pow(2, 10)" << 0.0 << 0.0 << 1024.0;
    QTest::newRow("pow not a number") << "pow(-8, 1/3)" << 0.0 << 0.0 << 0.0;
    // Results are held within plus and minus ten million, so 1e9 comes back as 1e7.
    QTest::newRow("limited") << "1e9" << 0.0 << 0.0 << 10000000.0;
    QTest::newRow("limited below") << "-1e9" << 0.0 << 0.0 << -10000000.0;
    QTest::newRow("exponent") << "2e3" << 0.0 << 0.0 << 2000.0;
    // Fixed numbers pin the generator: another algorithm would change what existing formulas draw,
    // and fails here.
    QTest::newRow("rand 0") << "rand(0)" << 0.0 << 0.0 << 0.8833108082136426;
    QTest::newRow("rand 1") << "rand(1)" << 0.0 << 0.0 << 0.2348438825700212;
    QTest::newRow("e") << "e" << 0.0 << 0.0 << 2.718281828459045;
    // The limit of 300 counts the raw text, spaces included: one digit and 299 spaces just fit,
    // while the 301 characters in errors_data() do not.
    QTest::newRow("300 characters") << QStringLiteral("1") + QString(299, QLatin1Char(' ')) << 0.0 << 0.0 << 1.0;
    QTest::newRow("19 brackets") << QString(19, QLatin1Char('(')) + QStringLiteral("1") + QString(19, QLatin1Char(')'))
                                 << 0.0 << 0.0 << 1.0;
    QTest::newRow("unary plus") << "+-+3" << 0.0 << 0.0 << -3.0;
}

void TestTextDesignFormula::values()
{
    QFETCH(QString, formula);
    QFETCH(double, t);
    QFETCH(double, i);
    QFETCH(double, value);
    FormulaVars vars;
    vars.t = t;
    vars.i = i;
    // Starts as the opposite of the expected flag, so a call that leaves it unset fails.
    bool valid = false;
    QCOMPARE(TextDesign::formulaValue(formula, vars, &valid), value);
    QVERIFY(valid);
    QCOMPARE(TextDesign::formulaError(formula), QString());
}

void TestTextDesignFormula::errors_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("error");
    // The placeholder takes the text from the point where reading stopped, cut to 8 characters.
    const QString notUnderstood = QStringLiteral("Not understood at \"%1\".");
    QTest::newRow("empty") << ""
                           << "The formula is empty.";
    QTest::newRow("spaces") << "   "
                            << "The formula is empty.";
    QTest::newRow("301 characters") << QString(301, QLatin1Char('1')) << "The formula is too long.";
    // At 241 characters this is within the length limit; it is the 121 numbers and 120 additions,
    // 241 nodes, that are too many, and the message is the same.
    QTest::newRow("too many nodes") << QStringLiteral("1") + QStringLiteral("+1").repeated(120)
                                    << "The formula is too long.";
    QTest::newRow("20 brackets") << QString(20, QLatin1Char('(')) + QStringLiteral("1") + QString(20, QLatin1Char(')'))
                                 << "The formula has too many brackets.";
    QTest::newRow("no implied product") << "2t" << notUnderstood.arg(QStringLiteral("t"));
    // With no digits after it, e does not start an exponent; it is left over as a name, just as t
    // is in the row above.
    QTest::newRow("lone e") << "2e" << notUnderstood.arg(QStringLiteral("e"));
    QTest::newRow("two points") << "1.2.3"
                                << "\"1.2.3\" is not a number.";
    QTest::newRow("lone point") << "."
                                << "\".\" is not a number.";
    QTest::newRow("no brackets") << "sin"
                                 << "sin needs brackets: sin(...)";
    QTest::newRow("too few") << "min(1)"
                             << "min takes 2 numbers.";
    QTest::newRow("too many") << "sin(1, 2)"
                              << "sin takes 1 numbers.";
    QTest::newRow("unknown") << "x + 1"
                             << "\"x\" is not known. Use t, f, p, i, n and the listed functions.";
    QTest::newRow("unknown lower-cased") << "Foo(1)"
                                         << "\"foo\" is not known. Use t, f, p, i, n and the listed functions.";
    QTest::newRow("open bracket") << "(1+2"
                                  << "A bracket is not closed.";
    QTest::newRow("ends early") << "2+"
                                << "The formula ends too early.";
    QTest::newRow("left over") << "2 3" << notUnderstood.arg(QStringLiteral("3"));
    QTest::newRow("left over cut to 8") << "1 )))))))))))" << notUnderstood.arg(QString(8, QLatin1Char(')')));
    QTest::newRow("stray character") << "$" << notUnderstood.arg(QStringLiteral("$"));
}

void TestTextDesignFormula::errors()
{
    QFETCH(QString, formula);
    QFETCH(QString, error);
    QCOMPARE(TextDesign::formulaError(formula), error);
    bool valid = true;
    QCOMPARE(TextDesign::formulaValue(formula, FormulaVars(), &valid), 0.0);
    QVERIFY(!valid);
    QVERIFY(!TextDesign::formulaUsesTime(formula));
}

void TestTextDesignFormula::randomIsRepeatable()
{
    const FormulaVars vars;
    // Seeds count in steps of a thousandth: 0.0004 falls on the same step as 0, while 0.001 is on
    // another.
    QCOMPARE(TextDesign::formulaValue(QStringLiteral("rand(0.0004)"), vars),
             TextDesign::formulaValue(QStringLiteral("rand(0)"), vars));
    QVERIFY(TextDesign::formulaValue(QStringLiteral("rand(0.001)"), vars)
            != TextDesign::formulaValue(QStringLiteral("rand(0)"), vars));
    // Huge seeds are limited before they become integers.
    const double far = TextDesign::formulaValue(QStringLiteral("rand(1e300)"), vars);
    // 1e300 and 1e12 both lie past the seed limit, so they draw the same number.
    QCOMPARE(far, TextDesign::formulaValue(QStringLiteral("rand(1e12)"), vars));
    QVERIFY(far >= 0.0 && far < 1.0);
}

// t, f and p make a formula time-dependent, i and n do not. A text that fails to compile counts as
// not using time, even though it contains t.
void TestTextDesignFormula::usesTime_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("uses");
    QTest::newRow("t") << "t*2" << true;
    QTest::newRow("f") << "f+1" << true;
    QTest::newRow("p") << "P" << true;
    QTest::newRow("i") << "i*2" << false;
    QTest::newRow("n") << "n" << false;
    QTest::newRow("invalid") << "t+" << false;
}

void TestTextDesignFormula::usesTime()
{
    QFETCH(QString, formula);
    QFETCH(bool, uses);
    QCOMPARE(TextDesign::formulaUsesTime(formula), uses);
}

void TestTextDesignFormula::cache()
{
    // Holding first to the end keeps its address from being reused, so a different pointer later
    // proves a fresh compile.
    const std::shared_ptr<const Program> first = TextDesign::compiledFormula(QStringLiteral("t*3+1"));
    QCOMPARE(TextDesign::compiledFormula(QStringLiteral("t*3+1")).get(), first.get());
    // Not trimmed: another text is another entry.
    QVERIFY(TextDesign::compiledFormula(QStringLiteral(" t*3+1")).get() != first.get());
    // The five nodes are t, 3, their product, 1 and the sum; root is an index into nodes.
    QVERIFY(first->root >= 0 && first->nodes.size() == 5u);
    // Past 2000 entries a new text empties the table; a held program stays usable.
    for (int k = 0; k < 2002; ++k)
        TextDesign::compiledFormula(QStringLiteral("%1+t").arg(k));
    const std::shared_ptr<const Program> again = TextDesign::compiledFormula(QStringLiteral("t*3+1"));
    QVERIFY(again.get() != first.get());
    FormulaVars vars;
    vars.t = 2;
    QCOMPARE(first->evaluate(first->root, vars), 7.0);
    QCOMPARE(Program::evaluate(*again, again->root, vars), 7.0);
    // Indexes outside the program give 0.
    QCOMPARE(first->evaluate(-1, vars), 0.0);
    // With five nodes the valid indexes are 0 to 4.
    QCOMPARE(first->evaluate(99, vars), 0.0);
}

void TestTextDesignFormula::field()
{
    const TextDesign::FieldValue v = TextDesign::formulaField("t*10+f+p+i+n");
    QCOMPARE(v.formula, QStringLiteral("t*10+f+p+i+n"));
    // The text is kept as given and its value is taken at the sample t=2, f=50, p=0.5, i=0, n=6,
    // which adds up to 76.5.
    QCOMPARE(v.value, 20.0 + 50.0 + 0.5 + 0.0 + 6.0);
    // A text that does not compile still makes a field, with the value 0.
    QCOMPARE(TextDesign::formulaField("2+").value, 0.0);
    QVERIFY(TextDesign::formulaHelp().startsWith(QStringLiteral("A formula instead of a number.")));
}

QTEST_MAIN(TestTextDesignFormula)
#include "tst_textdesignformula.moc"
