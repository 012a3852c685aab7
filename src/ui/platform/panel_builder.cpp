#include "ui/platform/panel_builder.h"

#include "ui/platform/display_text.h"
#include "ui/platform/layout_scale.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPushButton>
#include <QSpinBox>

#include <map>
#include <utility>
#include <vector>

namespace uip {
namespace {

QWidget* MakeWidget(const QString& className, QWidget* parent)
{
    if (className == QLatin1String("QLabel"))
        return new PanelLabel(parent);
    if (className == QLatin1String("QWidget"))
        return new QWidget(parent);
    if (className == QLatin1String("QCheckBox"))
        return new QCheckBox(parent);
    if (className == QLatin1String("QLineEdit"))
        return new QLineEdit(parent);
    if (className == QLatin1String("QComboBox"))
        return new QComboBox(parent);
    if (className == QLatin1String("QPushButton"))
        return new QPushButton(parent);
    if (className == QLatin1String("QSpinBox"))
        return new QSpinBox(parent);
    if (className == QLatin1String("QFrame"))
        return new QFrame(parent);
    if (className == QLatin1String("QMenuBar")) {
        // A panel's menu bar is part of its layout (the controls sit below
        // it), so it stays in the window: a desktop's global menu bar does not
        // take it, and the menu bar is made without asking the session bus
        // whether the desktop has one.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        return new QMenuBar(parent);
    }
    if (className == QLatin1String("QMenu"))
        return new QMenu(parent);
    return nullptr;
}

QFont FontOf(const PanelValue& value)
{
    QFont font;
    if (value.family)
        font.setFamily(*value.family);
    if (value.pointSize && *value.pointSize > 0)
        font.setPointSizeF(*value.pointSize * FontScale()); // grows with the desktop font
    if (value.bold)
        font.setBold(*value.bold);
    if (value.italic)
        font.setItalic(*value.italic);
    if (value.underline)
        font.setUnderline(*value.underline);
    if (value.strikeOut)
        font.setStrikeOut(*value.strikeOut);
    return font;
}

// The value as a variant of its own type; enumerations need their property.
QVariant PlainValue(const PanelValue& value)
{
    using Type = PanelValue::Type;
    switch (value.type) {
    case Type::String:
    case Type::Enum:
    case Type::Set: return value.text;
    case Type::CString: return value.text.toUtf8();
    case Type::Number: return value.number;
    case Type::Double: return value.real;
    case Type::Bool: return value.truth;
    case Type::Rect: return value.rect;
    case Type::Font: return FontOf(value);
    }
    return {};
}

// A property's index by class and name, found once: a look-up by name
// compares the name with every property of the class and its bases.
int PropertyIndex(const QMetaObject* meta, const QByteArray& name)
{
    static std::map<std::pair<const QMetaObject*, QByteArray>, int> known;
    const auto key = std::make_pair(meta, name);
    const auto found = known.find(key);
    if (found != known.end())
        return found->second;
    const int index = meta->indexOfProperty(name.constData());
    known.emplace(key, index);
    return index;
}

class Builder {
public:
    explicit Builder(BuiltPanel& built) : built_(built) {}

    QWidget* widget(const PanelWidgetNode& node, QWidget* parent)
    {
        QWidget* w = MakeWidget(node.className, parent);
        if (w == nullptr) {
            fail(node.line,
                 QStringLiteral("%1 is of unknown class %2").arg(node.name, node.className));
            return nullptr;
        }
        w->setObjectName(node.name);
        if (!properties(w, node.properties))
            return nullptr;
        for (const PanelAction& action : node.actions) {
            auto* a = new QAction(w);
            a->setObjectName(action.name);
            if (!properties(a, action.properties))
                return nullptr;
            actions_[action.name] = a;
        }
        for (const PanelWidgetNode& child : node.children) {
            if (widget(child, w) == nullptr)
                return nullptr;
        }
        for (const QString& name : node.addedActions) {
            addAction(w, name);
        }
        if (!node.items.empty() && !items(w, node))
            return nullptr;
        return w;
    }

    // Labels take their buddies once every widget of the file is built.
    void setBuddies(QWidget* root)
    {
        for (const auto& [label, name] : buddies_)
            label->setBuddy(root->findChild<QWidget*>(name));
    }

    // Keeps the first reason the build failed; false.
    bool fail(qint64 line, const QString& why)
    {
        if (built_.error.isEmpty())
            built_.error = QStringLiteral("line %1: %2").arg(line).arg(why);
        return false;
    }

    bool properties(QObject* o, const std::vector<PanelProperty>& list)
    {
        for (const PanelProperty& p : list) {
            if (!property(o, p))
                return false;
        }
        return true;
    }

private:
    bool property(QObject* o, const PanelProperty& p)
    {
        if (!p.standard) {
            o->setProperty(p.name.constData(), PlainValue(p.value));
            if (p.name == "textBackground" && o->isWidgetType())
                built_.textBackgrounds.push_back(static_cast<QWidget*>(o));
            return true;
        }
        auto* label = qobject_cast<QLabel*>(o);
        if (label != nullptr && p.name == "buddy") {
            buddies_.emplace_back(label, p.value.text);
            return true;
        }
        const QMetaObject* meta = o->metaObject();
        const int index = PropertyIndex(meta, p.name);
        if (index < 0)
            return fail(p.line, QStringLiteral("%1 has no property %2")
                                    .arg(o->objectName(), QString::fromUtf8(p.name)));
        const QMetaProperty property = meta->property(index);
        QVariant value;
        using Type = PanelValue::Type;
        if (p.value.type == Type::Enum || p.value.type == Type::Set) {
            bool ok = property.isEnumType();
            const int number =
                ok ? property.enumerator().keysToValue(p.value.text.toUtf8(), &ok) : 0;
            if (!ok)
                return bad(o, p);
            value = number;
        } else if (p.value.type == Type::String &&
                   property.metaType() == QMetaType::fromType<QKeySequence>()) {
            value = QVariant::fromValue(QKeySequence(p.value.text));
        } else {
            value = PlainValue(p.value);
        }
        // Geometry grows with the desktop font. The file's root widget takes
        // only the size of its geometry.
        if (p.value.type == Type::Rect && p.name == "geometry" && o->isWidgetType()) {
            const QRect rect = ScaledRect(p.value.rect);
            if (o->parent() == nullptr)
                static_cast<QWidget*>(o)->resize(rect.size());
            else
                static_cast<QWidget*>(o)->setGeometry(rect);
            return true;
        }
        return property.write(o, value) || bad(o, p);
    }

    bool bad(QObject* o, const PanelProperty& p)
    {
        return fail(p.line, QStringLiteral("%1: %2 is no value of its property %3")
                                .arg(o->objectName(), p.value.text, QString::fromUtf8(p.name)));
    }

    void addAction(QWidget* w, const QString& name)
    {
        if (name == QLatin1String("separator")) {
            auto* separator = new QAction(w);
            separator->setSeparator(true);
            w->addAction(separator);
            return;
        }
        const auto found = actions_.find(name);
        if (found != actions_.end()) {
            w->addAction(found->second);
            return;
        }
        if (auto* menu = w->findChild<QMenu*>(name))
            w->addAction(menu->menuAction());
        // A name that is no action or menu adds nothing, as in Qt Designer; the
        // panel's check of its registered names tells what is missing.
    }

    bool items(QWidget* w, const PanelWidgetNode& node)
    {
        auto* combo = qobject_cast<QComboBox*>(w);
        if (combo == nullptr)
            return fail(node.line,
                        QStringLiteral("%1 has items but is no combo box").arg(node.name));
        for (const std::vector<PanelProperty>& item : node.items) {
            QString text;
            for (const PanelProperty& p : item) {
                if (p.name != "text")
                    return fail(p.line, QStringLiteral("an item of %1 has property %2")
                                            .arg(node.name, QString::fromUtf8(p.name)));
                text = p.value.text;
            }
            combo->addItem(text);
        }
        // The current index names an item, so it is set again once they are there.
        for (const PanelProperty& p : node.properties) {
            if (p.name == "currentIndex")
                combo->setCurrentIndex(p.value.number);
        }
        return true;
    }

    BuiltPanel& built_;
    std::map<QString, QAction*> actions_;
    std::vector<std::pair<QLabel*, QString>> buddies_;
};

} // namespace

BuiltPanel BuildPanel(const PanelDocument& document, const PanelWidgetNode& panel)
{
    BuiltPanel built;
    Builder builder(built);
    const PanelWidgetNode& rootNode = document.root;
    QWidget* root = MakeWidget(rootNode.className, nullptr);
    if (root == nullptr) {
        builder.fail(
            rootNode.line,
            QStringLiteral("%1 is of unknown class %2").arg(rootNode.name, rootNode.className));
        return built;
    }
    built.root.reset(root);
    root->setObjectName(rootNode.name);
    // Only the root's own properties: its other panels, actions and items are
    // not built.
    if (!builder.properties(root, rootNode.properties))
        return built;
    built.panel = builder.widget(panel, root);
    if (built.panel != nullptr)
        builder.setBuddies(root);
    return built;
}

} // namespace uip
