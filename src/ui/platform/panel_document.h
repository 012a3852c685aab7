// A panel resource file read into memory: the widgets, actions and properties
// of each panel, as the file gives them. Reading needs no application object
// and no window system, so the files can be read on a thread of their own;
// the widgets are built from it later (panel_builder.h).
//
// The file is the XML that Qt Designer writes for a form: <ui> around one root
// widget whose child widgets are the panels. The reader takes the part of that
// format the panels use (resources/README.md lists it) and calls a file with
// anything else damaged.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace uip {

// One property's value as written: <string>, <cstring>, <number>, <double>,
// <bool>, <enum>, <set>, <rect> or <font>.
struct PanelValue {
    enum class Type { String, CString, Number, Double, Bool, Enum, Set, Rect, Font };
    Type type = Type::String;
    QString text; // String, CString, Enum, Set
    int number = 0;
    double real = 0;
    bool truth = false;
    QRect rect;
    // Font: only what the file sets.
    std::optional<QString> family;
    std::optional<int> pointSize;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikeOut;
};

struct PanelProperty {
    QByteArray name;
    bool standard = true; // false: stdset="0", a property of the program's own
    PanelValue value;
    qint64 line = 0;
};

struct PanelAction {
    QString name;
    std::vector<PanelProperty> properties;
};

struct PanelWidgetNode {
    QString className;
    QString name;
    qint64 line = 0;
    std::vector<PanelProperty> properties;
    std::vector<PanelAction> actions;
    std::vector<PanelWidgetNode> children;
    std::vector<QString> addedActions;             // <addaction name="..."/>
    std::vector<std::vector<PanelProperty>> items; // a combo box's <item>s
};

struct PanelDocument {
    bool ok = false;
    QString error;                     // when not ok: what is wrong, with the line
    PanelWidgetNode root;              // the file's root widget; its children are the panels
    std::map<int, std::size_t> panels; // by resource number: index into root.children
};

// Reads a whole panel resource file. A panel is found by its "resourceNumber"
// property; where two panels have the same number, the first is the one found.
PanelDocument ReadPanelDocument(const QByteArray& bytes);

} // namespace uip
