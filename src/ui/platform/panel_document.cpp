/*
 * Turns a panel resource file's bytes into a PanelDocument tree without making any widgets.
 * ReadPanelDocument decodes the bytes as UTF-8 and hands the text to a Reader, which walks the XML
 * with one QXmlStreamReader and recurses through widgets, properties, actions and combo box items.
 * Any element outside the accepted set, or any bad value, stops the walk and keeps the first error
 * with its line. After a good read, the root's child widgets are indexed by their resourceNumber
 * property. After a failed read the document has ok false, an error and an empty root.
 */
#include "ui/platform/panel_document.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace uip {
namespace {

// Deeper than any panel: a file nested further is damaged, not read on.
constexpr int kMostNestedWidgets = 32;

// Reads one file; the first error ends the reading.
class Reader {
public:
    explicit Reader(const QString& text) : xml_(text) {}

    bool read(PanelWidgetNode& root)
    {
        if (!xml_.readNextStartElement())
            return fail(QStringLiteral("no <ui> element"));
        if (xml_.name() != QLatin1String("ui"))
            return fail(QStringLiteral("no <ui> element"));
        bool rootSeen = false;
        // Only the first <widget> under <ui> is read as the root. A second one reaches the last
        // branch and fails as unsupported.
        while (xml_.readNextStartElement()) {
            const auto tag = xml_.name();
            if (tag == QLatin1String("widget") && !rootSeen) {
                rootSeen = true;
                if (!readWidget(root))
                    return false;
            } else if (tag == QLatin1String("class") || tag == QLatin1String("resources")) {
                xml_.skipCurrentElement();
            } else if (tag == QLatin1String("connections")) {
                // Signal connections in the file are not taken; callbacks are.
                if (xml_.readNextStartElement())
                    return unsupported();
            } else {
                return unsupported();
            }
        }
        // readNextStartElement returns false both at </ui> and on a malformed stream, so only this
        // check tells the two apart.
        if (xml_.hasError())
            return fail(xml_.errorString());
        if (!rootSeen)
            return fail(QStringLiteral("no root widget"));
        return true;
    }

    // Why the reading failed: the first error found, or the XML reader's.
    QString error() const
    {
        if (!error_.isEmpty())
            return error_;
        // This is reached when a step returned false without calling fail, for example readWidget
        // seeing an XML error. It then reports the stream reader's error, or a general message if
        // there is none.
        return QStringLiteral("line %1: %2")
            .arg(xml_.lineNumber())
            .arg(xml_.hasError() ? xml_.errorString() : QStringLiteral("not a panel file"));
    }

private:
    bool fail(const QString& why)
    {
        // Only the first message is kept. An outer level may see the failure propagate up, and it
        // must not replace the line where the failure was found.
        if (error_.isEmpty())
            error_ = QStringLiteral("line %1: %2").arg(xml_.lineNumber()).arg(why);
        return false;
    }

    bool unsupported() { return fail(QStringLiteral("unsupported element <%1>").arg(xml_.name())); }

    QString attribute(const char* name) const
    {
        return xml_.attributes().value(QLatin1String(name)).toString();
    }

    bool readWidget(PanelWidgetNode& node, int depth = 0)
    {
        // The root is read at depth 0, so widgets at depths 0 through 32 are accepted. A widget at
        // depth 33 fails.
        if (depth > kMostNestedWidgets)
            return fail(QStringLiteral("widgets nested more than %1 deep").arg(kMostNestedWidgets));
        node.className = attribute("class");
        node.name = attribute("name");
        node.line = xml_.lineNumber();
        // Each branch consumes its element up to the end tag. The loop therefore resumes at the
        // next sibling and stops at this widget's </widget>.
        while (xml_.readNextStartElement()) {
            const auto tag = xml_.name();
            if (tag == QLatin1String("property")) {
                node.properties.emplace_back();
                if (!readProperty(node.properties.back()))
                    return false;
            } else if (tag == QLatin1String("widget")) {
                node.children.emplace_back();
                if (!readWidget(node.children.back(), depth + 1))
                    return false;
            } else if (tag == QLatin1String("action")) {
                PanelAction& action = node.actions.emplace_back();
                action.name = attribute("name");
                // An action may hold only <property> children. The loop ends at </action>.
                while (xml_.readNextStartElement()) {
                    if (xml_.name() != QLatin1String("property"))
                        return unsupported();
                    action.properties.emplace_back();
                    if (!readProperty(action.properties.back()))
                        return false;
                }
            } else if (tag == QLatin1String("addaction")) {
                node.addedActions.push_back(attribute("name"));
                // Only the name attribute is taken. Anything inside <addaction> is skipped without
                // a check.
                xml_.skipCurrentElement();
            } else if (tag == QLatin1String("item")) {
                std::vector<PanelProperty>& item = node.items.emplace_back();
                while (xml_.readNextStartElement()) {
                    if (xml_.name() != QLatin1String("property"))
                        return unsupported();
                    item.emplace_back();
                    if (!readProperty(item.back()))
                        return false;
                }
            } else {
                return unsupported();
            }
        }
        return !xml_.hasError();
    }

    // The text of a <string>: whitespace-only runs between markup are left
    // out, as Qt Designer's own reader does; text is kept as written.
    bool readString(QString& text)
    {
        // The EndElement token returned here is </string>. Consuming it lets the caller's next
        // readNextStartElement continue past the value.
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::Characters:
                if (!xml_.isWhitespace())
                    text += xml_.text();
                break;
            case QXmlStreamReader::EndElement: return true;
            case QXmlStreamReader::StartElement: return unsupported();
            // Comments, processing instructions and similar tokens inside <string> are ignored.
            default: break;
            }
        }
        return !xml_.hasError();
    }

    bool readNumber(const QString& text, int& number)
    {
        bool ok = false;
        // Surrounding whitespace is allowed, so " 12 " reads as 12. Text such as "12px", or empty
        // text, fails.
        number = text.trimmed().toInt(&ok);
        return ok || fail(QStringLiteral("%1 is not a number").arg(text));
    }

    bool readRect(QRect& rect)
    {
        // Sub-elements that are absent stay 0, so <rect><width>40</width></rect> gives QRect(0, 0,
        // 40, 0). If a tag is repeated, the last one wins.
        int x = 0, y = 0, width = 0, height = 0;
        while (xml_.readNextStartElement()) {
            const auto tag = xml_.name();
            int* field = tag == QLatin1String("x")        ? &x
                         : tag == QLatin1String("y")      ? &y
                         : tag == QLatin1String("width")  ? &width
                         : tag == QLatin1String("height") ? &height
                                                          : nullptr;
            if (field == nullptr)
                return unsupported();
            if (!readNumber(xml_.readElementText(), *field))
                return false;
        }
        rect = QRect(x, y, width, height);
        return !xml_.hasError();
    }

    bool readFont(PanelValue& value)
    {
        while (xml_.readNextStartElement()) {
            const auto tag = xml_.name();
            if (tag == QLatin1String("family")) {
                // Parts the file leaves out stay empty optionals. The builder sets only the parts
                // that are present.
                value.family = xml_.readElementText();
            } else if (tag == QLatin1String("pointsize")) {
                int size = 0;
                if (!readNumber(xml_.readElementText(), size))
                    return false;
                value.pointSize = size;
            } else {
                // A flag is true only for the exact text "true". "True", "1" or " true " all read
                // as false.
                std::optional<bool>* flag = tag == QLatin1String("bold")        ? &value.bold
                                            : tag == QLatin1String("italic")    ? &value.italic
                                            : tag == QLatin1String("underline") ? &value.underline
                                            : tag == QLatin1String("strikeout") ? &value.strikeOut
                                                                                : nullptr;
                if (flag == nullptr)
                    return unsupported();
                *flag = xml_.readElementText() == QLatin1String("true");
            }
        }
        return !xml_.hasError();
    }

    bool readProperty(PanelProperty& property)
    {
        property.name = attribute("name").toUtf8();
        // If stdset is absent, the attribute reads as empty, which is not "0", so the property
        // counts as standard.
        property.standard = attribute("stdset") != QLatin1String("0");
        property.line = xml_.lineNumber();
        // Without a value element the reader is already past </property>. The name is still
        // available because attribute() reads from the current token only while that token is the
        // start tag. Here the token is the end element, so the message may show an empty name.
        if (!xml_.readNextStartElement())
            return fail(QStringLiteral("property %1 has no value").arg(attribute("name")));
        PanelValue& value = property.value;
        using Type = PanelValue::Type;
        const auto tag = xml_.name();
        bool ok = true;
        if (tag == QLatin1String("string")) {
            value.type = Type::String;
            ok = readString(value.text);
        } else if (tag == QLatin1String("cstring")) {
            value.type = Type::CString;
            // Unlike <string>, these keep the element text as written, whitespace included. A
            // nested element makes readElementText raise an XML error, and the check at the end of
            // this method reports it.
            value.text = xml_.readElementText();
        } else if (tag == QLatin1String("enum")) {
            value.type = Type::Enum;
            value.text = xml_.readElementText();
        } else if (tag == QLatin1String("set")) {
            value.type = Type::Set;
            value.text = xml_.readElementText();
        } else if (tag == QLatin1String("number")) {
            value.type = Type::Number;
            ok = readNumber(xml_.readElementText(), value.number);
        } else if (tag == QLatin1String("double")) {
            value.type = Type::Double;
            const QString text = xml_.readElementText();
            value.real = text.trimmed().toDouble(&ok);
            if (!ok)
                return fail(QStringLiteral("%1 is not a number").arg(text));
        } else if (tag == QLatin1String("bool")) {
            value.type = Type::Bool;
            value.truth = xml_.readElementText() == QLatin1String("true");
        } else if (tag == QLatin1String("rect")) {
            value.type = Type::Rect;
            ok = readRect(value.rect);
        } else if (tag == QLatin1String("font")) {
            value.type = Type::Font;
            ok = readFont(value);
        } else {
            return unsupported();
        }
        if (!ok)
            return false;
        // After one value element, the next start-element read must hit </property>. A second
        // value element fails here.
        if (xml_.readNextStartElement())
            return fail(QStringLiteral("property %1 has more than one value")
                            .arg(QString::fromUtf8(property.name)));
        return !xml_.hasError();
    }

    QXmlStreamReader xml_;
    QString error_;
};

// Takes the first property named resourceNumber that holds a <number>. A value of another type is
// passed over, and -1 means none was found.
int ResourceNumber(const PanelWidgetNode& panel)
{
    for (const PanelProperty& property : panel.properties) {
        if (property.name == "resourceNumber" && property.value.type == PanelValue::Type::Number)
            return property.value.number;
    }
    return -1;
}

} // namespace

PanelDocument ReadPanelDocument(const QByteArray& bytes)
{
    PanelDocument document;
    // The whole file is checked as UTF-8 first. Any invalid byte sequence fails the read before
    // any XML is parsed.
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    if (decode.hasError()) {
        document.error = QStringLiteral("not UTF-8 text");
        return document;
    }
    Reader reader(text);
    if (!reader.read(document.root)) {
        document.error = reader.error();
        // The partly filled tree is dropped, so a failed document never exposes half-read widgets.
        document.root = PanelWidgetNode{};
        return document;
    }
    // Panels with no number, or a negative one, are left out of the index. They still stay in
    // root.children.
    for (std::size_t i = 0; i < document.root.children.size(); ++i) {
        const int number = ResourceNumber(document.root.children[i]);
        if (number >= 0)
            document.panels.emplace(number, i); // the first panel with the number stays
    }
    document.ok = true;
    return document;
}

} // namespace uip
