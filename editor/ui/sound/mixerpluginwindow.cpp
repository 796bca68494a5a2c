/*
 * Builds the window around one plug-in instance, which it owns. The instance's own editor view
 * fills the window when createEditorView returns one; otherwise each parameter gets a row with a
 * name, a slider and a value text. A slider move is written to the instance first, then its text
 * is read back, and onParameterEdited is called last if it is set.
 */
#include "editor/ui/sound/mixerpluginwindow.h"

#include "editor/audio/vst3host.h"
#include "editor/ui/sound/pluginviewwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace editor {

PluginWindow::PluginWindow(std::unique_ptr<Vst3Instance> instance, const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_instance(std::move(instance))
{
    setObjectName(QStringLiteral("pluginWindow"));
    // Closing destroys the window and the instance with it, so a pointer kept elsewhere must be
    // able to notice that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    if ((m_view = m_instance->createEditorView(this))) {
        // The plug-in's editor is the whole window, which keeps its size.
        v->addWidget(m_view);
        // This ties the window to the view's fixed size, so a view that resizes itself takes the
        // window along.
        v->setSizeConstraint(QLayout::SetFixedSize);
        return;
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    const QList<Vst3Param> params = m_instance->parameters();
    for (const Vst3Param &p : params) {
        auto *row = new QHBoxLayout;
        auto *name = new QLabel(p.title);
        name->setFixedWidth(150);
        // A stepped parameter gets one slider position per step, others get 1000. With 4 steps, a
        // value of 0.5 lands on position 2, and position 3 is sent back as 0.75.
        const int range = p.stepCount > 0 ? p.stepCount : 1000;
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, range);
        slider->setValue(int(std::lround(m_instance->controllerValue(p.id) * range)));
        slider->setEnabled(!p.readOnly);
        auto *value = new QLabel;
        value->setFixedWidth(90);
        const auto text = [this, p](double v) {
            QString t = m_instance->parameterText(p.id, v);
            if (!t.isEmpty() && !p.units.isEmpty())
                t += QLatin1Char(' ') + p.units;
            return t;
        };
        value->setText(text(m_instance->controllerValue(p.id)));
        // Connected after the first setValue, so filling the slider does not report an edit.
        connect(slider, &QSlider::valueChanged, this, [this, p, range, value, text](int position) {
            const double v = double(position) / range;
            m_instance->setControllerValue(p.id, v);
            value->setText(text(v));
            if (m_instance->onParameterEdited)
                m_instance->onParameterEdited(p.id, v);
        });
        row->addWidget(name);
        row->addWidget(slider, 1);
        row->addWidget(value);
        rows->addLayout(row);
    }
    rows->addStretch();
    scroll->setWidget(column);
    v->addWidget(scroll);
    // Ten parameters give a height of 400; from 18 on the height stays at 640 and the list
    // scrolls.
    resize(520, std::min(60 + 34 * int(params.size()), 640));
}

PluginWindow::~PluginWindow()
{
    // The view goes before the instance that created it. Left to the base class as a child widget,
    // it would be deleted only after m_instance was already gone.
    delete m_view;
    m_view = nullptr;
    m_instance.reset();
}

} // namespace editor
