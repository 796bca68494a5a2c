#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>

#include <cstdint>

namespace editor {

// The transition into a clip at its head. The kinds and how they look belong
// to the transition catalogue; the project only stores and compares them.
struct Transition {
    QString kind;          // catalogue key; empty = no transition
    int32_t direction = 0; // 0 or more
    int64_t length = 0;    // frames from the clip's start
    int32_t ease = 3;      // 0..7
    int32_t softness = 10; // 0..100
    QColor color {0, 0, 0};
    QString image;
    QString name;

    bool isSet() const { return !kind.isEmpty() && length > 0; }

    // Never fails: an empty object gives the unset transition.
    static Transition fromJson(const QJsonObject& o);
    static QJsonObject toJson(const Transition& t);

    bool operator==(const Transition& o) const = default;
};

} // namespace editor
