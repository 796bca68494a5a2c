/*
 * Passes cue text through decodeWebVttReferences and checks both what is decoded and what has to
 * stay as written.
 */
#include "common/webvttreferences.h"

#include <QTest>

class TestWebVttReferences : public QObject
{
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
};

void TestWebVttReferences::decodes_data()
{
    // Expected as an HTML reader decodes the same references (html.unescape):
    // "&nbsp;" is the no-break space that keeps its words on one line.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("direction marks") << "&lrm;Hello&rlm;" << QStringLiteral("\u200EHello\u200F");
    QTest::newRow("the escaped three") << "5 &lt; 6 &amp;&amp; 7 &gt; 6" << "5 < 6 && 7 > 6";
    // Decoded text is not read again: "&amp;lt;" gives "&lt;", not "<".
    QTest::newRow("one pass") << "&amp;lt; &amp;amp;" << "&lt; &amp;";
    QTest::newRow("no-break space") << "a&nbsp;b" << QStringLiteral("a\u00A0b");
    // Decimal, and hexadecimal with either x or X. 128512 is 0x1F600, which takes two UTF-16
    // units.
    QTest::newRow("numeric") << "&#8206;x&#x200F;&#X41;&#128512;" << QStringLiteral("\u200Ex\u200FA\U0001F600");
    QTest::newRow("not references") << "AT&T; &unknown; &lt &#; &#xZZ;" << "AT&T; &unknown; &lt &#; &#xZZ;";
    // Zero, a lone surrogate and 1114112 (0x110000, one past the last code point) name no
    // character, so the text stays.
    QTest::newRow("no character") << "&#0; &#xD800; &#1114112;" << "&#0; &#xD800; &#1114112;";
    QTest::newRow("names have case") << "&LRM; &Amp;" << "&LRM; &Amp;";
}

void TestWebVttReferences::decodes()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(decodeWebVttReferences(text), decoded);
}

QTEST_GUILESS_MAIN(TestWebVttReferences)
#include "tst_webvttreferences.moc"
