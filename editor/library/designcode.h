#pragma once

// Design codes: the layered recipes of design clips, kept whole as JSON in
// the clip and in readable ".jvcode" files. This reader knows the recipe's
// name, kind, length and words; layers and the rest are held unchanged for
// the painter. No widgets.
#include <QJsonObject>
#include <QMap>
#include <QString>

namespace editor {

class DesignCode
{
public:
    static constexpr char kFormat[] = "jorv-design-code";
    static constexpr int kVersion = 1;
    static constexpr qint64 kMaxFileBytes = 2 * 1024 * 1024;
    static constexpr int kMaxWords = 16;

    QString name;
    QString kind = QStringLiteral("title");
    double length = 5.0;
    QMap<QString, QString> words;

    // The clip's "jvcode" object <-> a design code; an empty object gives the
    // default recipe, and what this reader does not know is written back as read.
    static DesignCode fromJson(const QJsonObject &o);
    static QJsonObject toJson(const DesignCode &code);

    static bool parse(const QByteArray &bytes, DesignCode *code, QString *why);
    // Relative picture paths of the layers become paths in the file's folder.
    static bool load(const QString &path, DesignCode *code, QString *why);
    static bool save(const DesignCode &code, const QString &path, QString *why);
    static QString kindName(const QString &kind);

private:
    QJsonObject m_rest;
};

} // namespace editor
