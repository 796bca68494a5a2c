#pragma once

// Node grading: a chain of primary corrections stored in a clip's node
// object, evaluated once per chain into a 33-point cube that every pixel is
// mapped through.

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace editor {

struct ColorNode
{
    QString name;
    bool on = true;
    bool parallel = false; // joins the run of the node before it
    double exposure = 0;
    double contrast = 0;
    double saturation = 0;
    double temperature = 0;
    double tint = 0;
    double hue = 0;
    double lift = 0;
    double gamma = 0;
    double gain = 1;
    double mix = 100;
    bool key = false;
    double keyHue = 120;
    double keyRange = 40;
    double keySoftness = 50;
};

using NodeColor = std::array<double, 3>;

// 33^3 entries of (r, g, b), red fastest, for the input (ir, ig, ib) / 32.
struct NodeCube
{
    static constexpr int kSize = 33;
    std::vector<float> data;
    // The same entries as (b, g, r, 0) for four-wide reads, made with the bake
    // (a cube without them is padded on each apply).
    std::vector<float> padded;
};

QList<ColorNode> readNodeChain(const QJsonObject &nodes);
QJsonObject writeNodeChain(const QList<ColorNode> &chain);
NodeColor evalColorNode(const ColorNode &node, const NodeColor &in);
// The first count nodes of the chain on one colour, run by run (parallel
// nodes averaged); a negative count means every node.
void evalNodeChain(const QList<ColorNode> &chain, NodeColor &color, int count);
std::shared_ptr<const NodeCube> bakeNodeCube(const QList<ColorNode> &chain, int count);
// Every pixel through the cube, in bands. RGB32, ARGB32 and premultiplied
// ARGB are kept (transparent premultiplied pixels untouched); other formats
// become RGB32.
void applyNodeCube(QImage &picture, const NodeCube &cube);
// The look pass's node grade: the chain baked once per chain text and
// thread (a bounded most-recently-used set of cubes), then applied.
void applyNodeGrade(QImage &picture, const QJsonObject &nodes);
// An RGB32 copy with every pixel through the first count nodes, no cube.
QImage gradePreview(const QImage &picture, const QList<ColorNode> &chain, int count);

// Cubes a rendering thread keeps before the least recently used is dropped.
constexpr int kNodeCubesPerThread = 64;
// How many cubes the calling thread has baked since it started (for tests and figures).
int nodeCubeBakes();
// How many cubes the calling thread keeps now.
int nodeCubesKept();

} // namespace editor
