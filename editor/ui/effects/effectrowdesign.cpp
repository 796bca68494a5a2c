/*
 * Builds two groups of effect rows, one for a clip's design code and one for its 3D scene, from a
 * single builder that takes the recipe kind. Both recipes are JSON objects in the clip's effects.
 * User actions go through panel.editPicture(), whose callback changes the clip it is handed and
 * returns whether anything changed. The refresh callback goes the other way and copies the recipe
 * into the widgets. Files are read and written through DesignCode and SceneDesign, and their
 * failures end in panel.warn().
 */
#include "editor/ui/effects/effectrow.h"

#include "editor/catalog/namedicons.h"
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/graphics/designs/designcode.h"
#include "editor/library/libraryfiles.h"
#include "editor/ui/effects/effectcontrols.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace editor {

namespace {

// These functions belong to no QObject class, so the translation context is given by hand. It has
// to match the context in the QT_TRANSLATE_NOOP labels at the end, or the texts would be looked up
// in different places.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

// A scene with any 3D word element is kinetic text, else a logo reveal.
bool isKineticScene(const QJsonObject &scene)
{
    // Parses the whole scene on each call, and the scene rows call it on each refresh.
    return SceneDesign::fromJson(scene).isKinetic();
}

// The recipe documents are kept whole in the clip; until their engines are
// attached these rows read and write only the name, words and logo keys.
enum class Recipe { Code, Scene };

// Returns a reference into the clip's own effects, so an insert through it changes the clip
// directly. The reference must not outlive the clip.
QJsonObject &recipeOf(Clip &c, Recipe r)
{
    return r == Recipe::Code ? c.fx->designCode : c.fx->scene;
}

// Reading twin for callers that hold a const Clip, such as the refresh; changes use the other
// overload inside an edit.
const QJsonObject &recipeOf(const Clip &c, Recipe r)
{
    return r == Recipe::Code ? c.fx->designCode : c.fx->scene;
}

// A missing "words" object, a missing key and a value that is no string all come out as an empty
// string, so callers cannot tell an absent word from an empty one.
QString wordOf(const QJsonObject &recipe, const QString &key)
{
    return recipe.value(QStringLiteral("words")).toObject().value(key).toString();
}

// The button is returned without a parent; it gets one when the caller's layout is installed on a
// widget.
QToolButton *toolButton(const QString &name, const QString &icon, const QString &text, const QString &tip)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(namedIcon(icon));
    b->setToolTip(tip);
    // With Tab focus alone, a mouse click leaves the keyboard focus in the word field that had it.
    b->setFocusPolicy(Qt::TabFocus);
    // An empty text leaves an icon button, as for the one that removes the logo.
    if (!text.isEmpty()) {
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return b;
}

// Readable recipe under a name of one cleaned component, never over a link;
// written by the recipe's own writer, as it reads them back.
void saveRecipe(EffectControls &panel, Recipe r)
{
    const Clip *c = panel.pictureClip();
    if (!c)
        return;
    const bool code = r == Recipe::Code;
    const QString title = code ? tr("Save as .jvcode...") : tr("Save as .jvscene...");
    const QString suffix = code ? QStringLiteral(".jvcode") : QStringLiteral(".jvscene");
    // Just the requested recipe is parsed; the other object stays at its default so the code below
    // can serve both. Both are local copies made before the dialog opens, so the clip pointer is
    // not needed after it.
    const DesignCode design = code ? DesignCode::fromJson(c->fx->designCode) : DesignCode();
    const SceneDesign scene = code ? SceneDesign() : SceneDesign::fromJson(c->fx->scene);
    const QString name = EffectControls::cleanFileName(code ? design.name : scene.name, code ? tr("Design") : tr("Scene"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = panel.askSaveFile(title, folder + QLatin1Char('/') + name + suffix,
                                           code ? tr("JORV design code (*.jvcode)") : tr("JORV scene (*.jvscene)"));
    if (path.isEmpty())
        return;
    QString why;
    // The order matters: the target is checked first, and a refused one is not written to.
    // Whichever step fails leaves its reason in why for the warning.
    if (!EffectControls::isWritableTarget(path, &why)
        || !(code ? DesignCode::save(design, path, &why) : SceneDesign::save(path, scene, &why)))
        panel.warn(title, why);
}

// Another recipe on the clip; the words typed here stay.
void openDesignCode(EffectControls &panel)
{
    // Tested before the dialog, so the user is not asked for a file that no clip could take.
    if (!panel.pictureClip())
        return;
    const QString title = tr("Open .jvcode...");
    const QString path = panel.askOpenFile(title, tr("JORV design code (*.jvcode)"),
                                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (path.isEmpty())
        return;
    DesignCode loaded;
    QString why;
    // A file that fails to load leaves the clip untouched, since the edit starts after this point.
    if (!DesignCode::load(path, &loaded, &why)) {
        panel.warn(title, why);
        return;
    }
    // The callback changes loaded through a reference to this function's local, so it has to run
    // before editPicture() returns.
    panel.editPicture(tr("Design") + QStringLiteral(": ") + loaded.name, QString(), [&loaded](Clip &c) {
        // Words on the clip win over the file's words with the same key, and the file's other
        // words stay. With title "Hi" on the clip and title "A", sub "B" in the file, the result
        // is title "Hi", sub "B".
        const DesignCode now = DesignCode::fromJson(c.fx->designCode);
        for (auto it = now.words.begin(); it != now.words.end(); ++it)
            loaded.words.insert(it.key(), it.value());
        // Apart from the merged words, the old recipe is replaced as a whole.
        c.fx->designCode = DesignCode::toJson(loaded);
        return true;
    });
}

// Builds the widgets, connects them and registers the refresh. The handlers keep the recipe kind,
// not a clip, and ask the panel for the current clip each time they run.
void recipeGroup(EffectControls &panel, Recipe r)
{
    const bool code = r == Recipe::Code;
    auto *body = new QWidget;
    body->setObjectName(code ? QStringLiteral("designCodeRows") : QStringLiteral("sceneRows"));
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(24, 1, 4, 1);
    v->setSpacing(2);
    auto *status = new QLabel;
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);
    v->addWidget(status);
    QList<std::pair<QString, QLineEdit *>> fields;
    const QString prefix = code ? QStringLiteral("codeWords_") : QStringLiteral("sceneWords_");
    // The key serves twice: as the name inside the recipe's "words" and as the end of the field's
    // object name, such as codeWords_title.
    for (const auto &[key, label, tip] :
         {std::tuple{QStringLiteral("title"), tr("Words"),
                     code ? QString() : tr("The words of the scene (any language). Boxes, drums and tiles take them one word at a time")},
          std::tuple{QStringLiteral("sub"), tr("Second line"), code ? QString() : tr("A tagline, or the words round a ring")}}) {
        auto *line = new QHBoxLayout;
        auto *l = new QLabel(label);
        l->setMinimumWidth(70);
        auto *field = new QLineEdit;
        field->setObjectName(prefix + key);
        field->setToolTip(tip);
        line->addWidget(l);
        line->addWidget(field, 1);
        v->addLayout(line);
        fields.append({key, field});
        // A plain copy for the lambda, since C++17 does not let a structured binding be captured.
        const QString k = key;
        // textEdited: only what the user types makes a step.
        QObject::connect(field, &QLineEdit::textEdited, &panel, [&panel, r, k, code](const QString &text) {
            // Text equal to the stored word makes no edit; an absent word counts as empty here.
            const Clip *c = panel.pictureClip();
            if (!c || wordOf(recipeOf(*c, r), k) == text)
                return;
            // The merge key names recipe and word, for example "jvcode:title", so typing in one
            // field is kept apart from typing in the other.
            panel.editPicture(code ? tr("Design words") : tr("Scene words"),
                              (code ? QStringLiteral("jvcode:") : QStringLiteral("jvscene:")) + k,
                              [r, k, text, code](Clip &clip) {
                                  QJsonObject &recipe = recipeOf(clip, r);
                                  // This is a copy of the nested object. Changes to it reach the
                                  // recipe through the insert below and would be lost without it.
                                  QJsonObject words = recipe.value(QStringLiteral("words")).toObject();
                                  // A design code drops an emptied word; a scene keeps it empty.
                                  if (code && text.isEmpty())
                                      words.remove(k);
                                  else
                                      words.insert(k, text);
                                  recipe.insert(QStringLiteral("words"), words);
                                  return true;
                              });
        });
    }
    auto *buttons = new QHBoxLayout;
    // Stays null for a design code, which the refresh uses as its sign that there is no logo to
    // show.
    QToolButton *logo = nullptr;
    if (code) {
        buttons->addStretch(1);
        QToolButton *open = toolButton(QStringLiteral("codeOpen"), QStringLiteral("folder"), tr("Open .jvcode..."),
                                       tr("Puts another design as code on this clip; the words typed here stay"));
        buttons->addWidget(open);
        // Recipe files are read only through their engine's reader and size limit.
        QObject::connect(open, &QToolButton::clicked, &panel, [&panel] { openDesignCode(panel); });
        QToolButton *save = toolButton(QStringLiteral("codeSave"), QStringLiteral("export"), tr("Save as .jvcode..."),
                                       tr("The design as a readable recipe: layers, colours and motion that can be changed by hand"));
        buttons->addWidget(save);
        QObject::connect(save, &QToolButton::clicked, &panel, [&panel] { saveRecipe(panel, Recipe::Code); });
    } else {
        logo = toolButton(QStringLiteral("sceneLogo"), QStringLiteral("import"), tr("Logo picture..."),
                          tr("A logo picture (PNG with transparency is best) in place of the words of a logo reveal"));
        QToolButton *noLogo = toolButton(QStringLiteral("sceneNoLogo"), QStringLiteral("close"), QString(),
                                         tr("No logo picture: the words again"));
        buttons->addWidget(logo);
        buttons->addWidget(noLogo);
        buttons->addStretch(1);
        QToolButton *save = toolButton(QStringLiteral("sceneSave"), QStringLiteral("export"), tr("Save as .jvscene..."),
                                       tr("The scene as a readable recipe: every part, colour and movement can be changed by hand"));
        buttons->addWidget(save);
        QObject::connect(save, &QToolButton::clicked, &panel, [&panel] { saveRecipe(panel, Recipe::Scene); });
        QObject::connect(logo, &QToolButton::clicked, &panel, [&panel] {
            if (!panel.pictureClip())
                return;
            const QString path =
                panel.askOpenFile(tr("Logo picture..."), tr("Pictures (*.png *.jpg *.jpeg *.webp *.bmp)"),
                                  QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
            if (path.isEmpty())
                return;
            const QFileInfo info(path);
            // isFile() also accepts a link that leads to a file, so links need their own test to
            // be refused.
            if (!info.isFile() || info.isSymLink()) {
                panel.warn(tr("Logo picture..."), tr("The logo picture cannot be read: %1").arg(path));
                return;
            }
            // Stored as an absolute path, so it does not depend on the working directory when the
            // scene is read later.
            const QString absolute = info.absoluteFilePath();
            panel.editPicture(tr("Scene logo"), QString(), [absolute](Clip &c) {
                c.fx->scene.insert(QStringLiteral("logo"), absolute);
                return true;
            });
        });
        QObject::connect(noLogo, &QToolButton::clicked, &panel, [&panel] {
            panel.editPicture(tr("Scene logo"), QString(), [](Clip &c) {
                // Returning false reports that nothing changed when there is no logo to remove.
                if (c.fx->scene.value(QStringLiteral("logo")).toString().isEmpty())
                    return false;
                c.fx->scene.remove(QStringLiteral("logo"));
                return true;
            });
        });
    }
    v->addLayout(buttons);
    panel.addRow(body);
    // Needs a shown clip, because the pointer is dereferenced at once.
    panel.addRefresh([&panel, r, status, fields, logo] {
        const QJsonObject &recipe = recipeOf(*panel.pictureClip(), r);
        if (r == Recipe::Code) {
            const DesignCode code = DesignCode::fromJson(recipe);
            status->setText(QStringLiteral("%1 \u00b7 %2").arg(DesignCode::kindName(code.kind), code.name));
        } else {
            status->setText(QStringLiteral("%1 \u00b7 %2")
                                .arg(isKineticScene(recipe) ? tr("3D kinetic text") : tr("Logo reveal"),
                                     recipe.value(QStringLiteral("name")).toString()));
        }
        for (const auto &[key, field] : fields) {
            const QString word = wordOf(recipe, key);
            // A field with the focus is left alone, so a refresh during typing does not move the
            // cursor. setText() does not emit textEdited, so filling a field makes no edit.
            if (!field->hasFocus() && field->text() != word)
                field->setText(word);
        }
        if (logo) {
            const QString path = recipe.value(QStringLiteral("logo")).toString();
            // The button doubles as the display: a logo stored as /art/mark.png shows as
            // "mark.png", and no logo brings the prompt back.
            logo->setText(path.isEmpty() ? tr("Logo picture...") : QFileInfo(path).fileName());
        }
    });
}

} // namespace

// The label is just marked for translation and stays in its source form here.
EffectRowGroup designCodeRowGroup()
{
    return {5, QT_TRANSLATE_NOOP("editor::EffectControls", "Design (.jvcode)"), 512, false,
            [](EffectControls &panel) { recipeGroup(panel, Recipe::Code); }};
}

EffectRowGroup sceneRowGroup()
{
    // Same builder as the design group, with the scene recipe chosen, so a change in recipeGroup()
    // affects both.
    return {6, QT_TRANSLATE_NOOP("editor::EffectControls", "3D scene (.jvscene)"), 1024, false,
            [](EffectControls &panel) { recipeGroup(panel, Recipe::Scene); }};
}

} // namespace editor
