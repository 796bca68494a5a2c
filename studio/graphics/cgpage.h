#pragma once

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QBrush;
class QPainter;

// Field name to value, ordered by name.
using CgFields = QMap<QString, QString>;

// Object kinds of a page, as stored in `type`.
enum class CgKind : int { Text, Box, Circle, Star, Polygon, Line, Picture, Clock, Timer, QrCode, Chart, Map };
enum class CgMotion : int { Still, Crawl, RollUp, Pulse, Spin, Blink, SlowZoom };
enum class CgEntrance : int { Cut, Fade, SlideUp, SlideLeft, Wipe, Zoom, SlideRight, SlideDown, Pop };
enum class CgChartKind : int { Columns, Bars, Line, Area, Pie, Ring, BigNumber, Progress, Timeline, Facts, Comparison };

constexpr int kCgKinds = 12;
constexpr int kCgMotions = 7;
constexpr int kCgEntrances = 9;
constexpr int kCgChartKinds = 11;
// Texts typed, set by fields or live data are cut here at entry.
constexpr int kCgMaxText = 500;

// One graphic object of a page, in design units of the 1920 x 1080 sheet.
struct CgObject
{
    int type = 0;
    QString name;
    QRectF rect{160, 820, 900, 110};
    double rot = 0;
    int op = 100;
    bool visible = true;
    bool locked = false;
    bool flipH = false;
    bool flipV = false;
    QColor fill{245, 166, 35, 255};
    bool grad = false;
    QColor fill2{180, 90, 10, 255};
    int gradAngle = 90;
    QColor stroke{255, 255, 255, 255};
    double strokeW = 0;
    bool shadow = false;
    QColor shadowColor{0, 0, 0, 160};
    double shadowD = 6;
    double shadowS = 8;
    double corner = 0;
    int points = 5;
    QString text;
    QString font = QStringLiteral("Segoe UI");
    double size = 64;
    bool bold = true;
    bool italic = false;
    int align = 0;
    bool caps = false;
    QString path;
    int seconds = 300;
    bool down = true;
    int chart = 0;
    QColor ink{255, 255, 255, 255};
    bool zoom = false;
    int motion = 0;
    int speed = 4;
    // Chart glide carried by the on-air copy: the values shown when the data
    // last changed and that moment (ms since the epoch; 0: no change since
    // the take), so every output of Program draws the same frame.
    QList<double> glideFrom;
    qint64 glideAt = 0;

    CgKind kind() const { return CgKind(type); }
    static CgObject ofKind(int kind);

    static CgObject fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // Whether the kind carries words with a font (text, clock, timer, chart, map).
    bool hasFont() const;
    QFont qfont() const;
    QBrush fillBrush() const;
    QPainterPath shapePath() const;
    QPainterPath textPath(const QString &text, double *widest = nullptr) const;
    QString displayText(qint64 now, qint64 takenAt) const;
};

// A named list of objects with the rules of its entrance, leave and AR view.
struct CgPage
{
    QString name;
    QList<CgObject> objects;
    int entrance = 1;
    int entranceMs = 500;
    bool cascade = true;
    bool together = false;
    int autoOff = 0;
    int dim = 0;
    bool ar = false;
    double arTilt = 25.0;
    double arTurn = 0.0;
    double arX = 0.5;
    double arY = 0.92;
    double arSize = 0.85;
    qint64 takenAt = 0;
    qint64 offAt = 0;

    static CgPage fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toJsonText() const;
    static CgPage fromJsonText(const QString &text);

    CgPage withFields(const CgFields &fields) const;

    static QStringList templateNames();
    static CgPage fromTemplate(int n);

    // Where the page draws in the lower half of the sheet, in fractions of it:
    // the band it takes among the lower thirds. Empty when nothing stands
    // there, and for a page drawn in perspective.
    QRectF lowerBand() const;
    // Cascade step between objects, ms.
    int cascadeStep() const;
    // How long the leave plays from offAt, ms.
    int exitMs() const;

    void paint(QPainter *painter, const QRectF &rect, qint64 now) const;
    void paintFlat(QPainter *painter, const QRectF &rect, qint64 now) const;
    // Target corners of the AR page: top-left, top-right, bottom-right, bottom-left.
    QList<QPointF> arQuad(const QRectF &rect) const;
};

QString cgKindName(int value);
QString cgMotionName(int value);
QString cgEntranceName(int value);
QString cgChartKindName(int value);

QStringList cgStandardFields();
QString fillCgFields(const QString &text, const CgFields *fields);

// The "cg/pages" and "cg/fields" documents.
QByteArray cgPagesDocument(const QList<CgPage> &pages);
QList<CgPage> cgPagesFromDocument(const QByteArray &bytes);
QByteArray cgFieldsDocument(const CgFields &fields);
CgFields cgFieldsFromDocument(const QByteArray &bytes);

// Draws a kind-20 layer: the page JSON of its path at the frame's time
// (ms since the epoch), parsed once per distinct text.
void paintCgSource(QPainter *painter, const QString &text, const QRectF &rect, qint64 now);
int cgPageCacheCount();

QString durationText(qint64 seconds);
void paintCgObject(QPainter *painter, const CgObject &object, qint64 now, qint64 takenAt);
// The soft shadow is four widening strokes; shapes at the page's scale draw
// it from a kept picture unless `cached` is false.
void paintCgShadow(QPainter *painter, const QPainterPath &outline, const CgObject &object, bool line,
                   bool cached = true);
