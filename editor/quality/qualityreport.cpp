#include "editor/quality/qualityreport.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>

namespace editor {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::QualityCheck", text);
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString trEsc(const char *text)
{
    return esc(tr(text));
}

QString factRow(const char *label, const QString &value)
{
    return QStringLiteral("<tr><td><b>") + trEsc(label) + QStringLiteral("</b></td><td>") + esc(value)
        + QStringLiteral("</td></tr>");
}

QString pictureCell(const QImage &thumbnail)
{
    if (thumbnail.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    thumbnail.save(&buffer, "PNG");
    return QStringLiteral("<img src=\"data:image/png;base64,%1\">").arg(QString::fromLatin1(png.toBase64()));
}

} // namespace

QString qualityErrorsText(qint64 n)
{
    return n == 1 ? tr("1 error") : tr("%1 errors").arg(n);
}

QString qualityWarningsText(qint64 n)
{
    return n == 1 ? tr("1 warning") : tr("%1 warnings").arg(n);
}

QString qualityNotesText(qint64 n)
{
    return n == 1 ? tr("1 note") : tr("%1 notes").arg(n);
}

QString writeQualityReport(const QcReport &report)
{
    const int fps = std::max(report.fps, 1);
    const qint64 errors = report.count(2), warnings = report.count(1), notes = report.count(0);
    const char *verdict = QT_TRANSLATE_NOOP("editor::QualityCheck", "PASSED");
    QString colour = QStringLiteral("#2e9d5b");
    if (errors > 0) {
        verdict = QT_TRANSLATE_NOOP("editor::QualityCheck", "FAILED");
        colour = QStringLiteral("#d8343f");
    } else if (warnings > 0) {
        verdict = QT_TRANSLATE_NOOP("editor::QualityCheck", "PASSED WITH WARNINGS");
        colour = QStringLiteral("#e09a1f");
    }
    const QString title = trEsc(QT_TRANSLATE_NOOP("editor::QualityCheck", "Quality control report"));

    QString html;
    html += QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>") + title + QStringLiteral(" - ")
        + esc(report.name) + QStringLiteral("</title>");
    html += QStringLiteral(
        "<style>body{font-family:Segoe UI,Arial,sans-serif;margin:32px;color:#1c1c1f;background:#fff}h1{font-size:"
        "22px;margin:0 0 4px}.sub{color:#666;margin-bottom:18px}.verdict{display:inline-block;padding:6px "
        "14px;border-radius:4px;color:#fff;font-weight:700;letter-spacing:1px}table{border-collapse:collapse;width:"
        "100%;margin-top:14px}th,td{border-bottom:1px solid "
        "#e3e3e6;padding:6px 8px;text-align:left;vertical-align:middle;font-size:13px}th{background:#f4f4f6;font-"
        "weight:600}.e{color:#d8343f;font-weight:700}.w{color:#c27d00;font-weight:700}.i{color:#557;font-weight:600}"
        "img{width:120px;border-radius:3px}.facts td{border:none;padding:2px 12px 2px "
        "0}.foot{margin-top:24px;color:#888;font-size:12px}</style></head><body>");
    html += QStringLiteral("<h1>") + title + QStringLiteral("</h1>");
    html += QStringLiteral("<div class=\"sub\">") + esc(report.name) + QStringLiteral(" &middot; ")
        + esc(report.startedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))) + QStringLiteral("</div>");
    html += QStringLiteral("<div class=\"verdict\" style=\"background:") + colour + QStringLiteral("\">")
        + trEsc(verdict) + QStringLiteral("</div>");

    html += QStringLiteral("<table class=\"facts\">");
    html += factRow(QT_TRANSLATE_NOOP("editor::QualityCheck", "Format"),
                    tr("%1×%2, %3 fps").arg(report.size.width()).arg(report.size.height()).arg(report.fps));
    html += factRow(QT_TRANSLATE_NOOP("editor::QualityCheck", "Duration"), qualityTimecode(report.frames, fps));
    html += factRow(QT_TRANSLATE_NOOP("editor::QualityCheck", "Loudness"),
                    report.loudness > -70
                        ? tr("%1 LUFS, %2 dBTP")
                              .arg(QString::number(report.loudness, 'f', 1), QString::number(report.truePeak, 'f', 1))
                        : tr("not measured"));
    html += factRow(QT_TRANSLATE_NOOP("editor::QualityCheck", "Found"),
                    QStringList{qualityErrorsText(errors), qualityWarningsText(warnings), qualityNotesText(notes)}.join(
                        QStringLiteral(", ")));
    if (report.playbackShown > 0)
        html += factRow(QT_TRANSLATE_NOOP("editor::QualityCheck", "Last playback"),
                        tr("%1 frames dropped of %2")
                            .arg(report.playbackDropped)
                            .arg(report.playbackShown + report.playbackDropped));
    for (const QString &line : report.colourSpaces)
        html += factRow(QT_TRANSLATE_NOOP("editor::QualityCheck", "Colour space"), line);
    if (!report.complete)
        html += factRow(QT_TRANSLATE_NOOP("editor::QualityCheck", "Note"), tr("The check was stopped before the end."));
    html += QStringLiteral("</table>");

    html += QStringLiteral("<table><tr><th></th><th>") + trEsc(QT_TRANSLATE_NOOP("editor::QualityCheck", "In"))
        + QStringLiteral("</th><th>") + trEsc(QT_TRANSLATE_NOOP("editor::QualityCheck", "Out"))
        + QStringLiteral("</th><th>") + trEsc(QT_TRANSLATE_NOOP("editor::QualityCheck", "Check"))
        + QStringLiteral("</th><th>") + trEsc(QT_TRANSLATE_NOOP("editor::QualityCheck", "Found"))
        + QStringLiteral("</th><th></th></tr>");
    for (const QcFinding &f : report.findings) {
        QString cls = QStringLiteral("i");
        const char *label = QT_TRANSLATE_NOOP("editor::QualityCheck", "Note");
        if (f.severity == 2) {
            cls = QStringLiteral("e");
            label = QT_TRANSLATE_NOOP("editor::QualityCheck", "Error");
        } else if (f.severity == 1) {
            cls = QStringLiteral("w");
            label = QT_TRANSLATE_NOOP("editor::QualityCheck", "Warning");
        }
        html += QStringLiteral("<tr><td class=\"") + cls + QStringLiteral("\">") + trEsc(label)
            + QStringLiteral("</td><td>") + qualityTimecode(f.start, fps) + QStringLiteral("</td><td>")
            + (f.start < f.end ? qualityTimecode(f.end, fps) : QString()) + QStringLiteral("</td><td>")
            + esc(qualityCheckName(f.kind)) + QStringLiteral("</td><td>") + esc(f.text) + QStringLiteral("</td><td>")
            + pictureCell(f.thumbnail) + QStringLiteral("</td></tr>");
    }
    if (report.findings.isEmpty())
        html += QStringLiteral("<tr><td colspan=\"6\">")
            + trEsc(QT_TRANSLATE_NOOP("editor::QualityCheck", "Nothing was found.")) + QStringLiteral("</td></tr>");
    html += QStringLiteral("</table><div class=\"foot\">")
        + trEsc(QT_TRANSLATE_NOOP("editor::QualityCheck",
                                  "Made by JORV Editor. Checks: black and frozen picture, composite gamut "
                                  "(-20%..120%), sound clipping, silence, EBU R128 loudness and true peak, gaps, "
                                  "missing files, frame rates and colour spaces of the sources."))
        + QStringLiteral("</div></body></html>");
    return html;
}

} // namespace editor
