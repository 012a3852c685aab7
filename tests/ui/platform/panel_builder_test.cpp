// The panel builder makes every panel of the program's panel files as Qt
// Designer's own loader (QUiLoader) makes it: the same widgets in the same
// order, with the same properties, actions, items and buddies.
#include "ui/platform/panel_builder.h"
#include "ui/platform/panel_document.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QUiLoader>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The builder's own label class counts as QLabel, so it compares equal with the QLabel that
// QUiLoader makes; all other class names pass through.
QString ClassName(const QObject* o)
{
    const QString name = QString::fromLatin1(o->metaObject()->className());
    return name == QLatin1String("uip::PanelLabel") ? QStringLiteral("QLabel") : name;
}

QString Name(const QObject* o)
{
    // A missing object gives "(none)", so a missing buddy or menu compares as text.
    return o != nullptr ? o->objectName() : QStringLiteral("(none)");
}

// Walks the built and reference trees side by side and collects each difference as a line of text,
// rather than stopping at the first.
class TreeComparison {
public:
    QStringList differences;

    void widgets(const QWidget* built, const QWidget* reference, const QString& path)
    {
        // Paths grow by object name, e.g. "/panel/label".
        const QString here = path + QLatin1Char('/') + reference->objectName();
        expect(here, QStringLiteral("class"), ClassName(built), ClassName(reference));
        expect(here, QStringLiteral("object name"), built->objectName(), reference->objectName());
        expect(here, QStringLiteral("window flags"), QString::number(built->windowFlags()),
               QString::number(reference->windowFlags()));
        expect(here, QStringLiteral("hidden"), built->isHidden(), reference->isHidden());
        properties(built, reference, here);
        actions(built, reference, here);
        if (auto* label = qobject_cast<const QLabel*>(reference))
            expect(here, QStringLiteral("buddy"), Name(qobject_cast<const QLabel*>(built)->buddy()),
                   Name(label->buddy()));
        if (auto* combo = qobject_cast<const QComboBox*>(reference)) {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
            const auto* builtCombo = qobject_cast<const QComboBox*>(built);
            QStringList builtTexts;
            // If built is no combo box, its item list stays empty and is reported as differing.
            for (int i = 0; builtCombo != nullptr && i < builtCombo->count(); ++i)
                builtTexts << builtCombo->itemText(i);
            expect(here, QStringLiteral("items"), builtTexts.join('|'), texts.join('|'));
        }
        // Direct children are compared by position; the child count is checked, then pairs are
        // walked up to the shorter list.
        const auto builtChildren = built->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const auto children = reference->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        expect(here, QStringLiteral("child widgets"), builtChildren.size(), children.size());
        for (qsizetype i = 0; i < std::min(builtChildren.size(), children.size()); ++i)
            widgets(builtChildren[i], children[i], here);
    }

private:
    template <typename T>
    void expect(const QString& where, const QString& what, const T& built, const T& reference)
    {
        // Used for bools, counts and window flags; the message names what differs without the
        // values.
        if (!(built == reference))
            differences << QStringLiteral("%1: %2 differs").arg(where, what);
    }

    // This overload is picked for QString and puts both values into the message.
    void expect(const QString& where, const QString& what, const QString& built,
                const QString& reference)
    {
        if (built != reference)
            differences << QStringLiteral("%1: %2 is \"%3\", not \"%4\"")
                               .arg(where, what, built, reference);
    }

    // Every property of the reference's class is read from the built object by name; a property
    // the built object lacks reads as an invalid QVariant and so differs.
    void properties(const QObject* built, const QObject* reference, const QString& where)
    {
        const QMetaObject* meta = reference->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // Reading winId would make a native window.
            if (qstrcmp(property.name(), "winId") == 0 ||
                !property.metaType().isEqualityComparable())
                continue;
            const QVariant want = property.read(reference);
            const QVariant got = built->property(property.name());
            if (got != want)
                differences << QStringLiteral("%1: property %2 is %3, not %4")
                                   .arg(where, QString::fromLatin1(property.name()), got.toString(),
                                        want.toString());
        }
        // The program's own properties; Qt's own start with "_q_" (Qt Designer's
        // loader adds some for translations, which the program does not use).
        QStringList names;
        // Dynamic property names are compared in order as one joined list, then their values one
        // by one.
        for (const QByteArray& name : reference->dynamicPropertyNames()) {
            if (!name.startsWith("_q_"))
                names << QString::fromUtf8(name);
        }
        QStringList builtNames;
        for (const QByteArray& name : built->dynamicPropertyNames()) {
            if (!name.startsWith("_q_"))
                builtNames << QString::fromUtf8(name);
        }
        expect(where, QStringLiteral("dynamic properties"), builtNames.join(','), names.join(','));
        for (const QString& name : names) {
            if (built->property(name.toUtf8()) != reference->property(name.toUtf8()))
                differences << QStringLiteral("%1: dynamic property %2 differs").arg(where, name);
        }
    }

    // Actions are compared by position: name, separator flag, submenu by object name, and all
    // their properties.
    void actions(const QWidget* built, const QWidget* reference, const QString& where)
    {
        const auto want = reference->actions();
        const auto got = built->actions();
        expect(where, QStringLiteral("action count"), got.size(), want.size());
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i) {
            const QString action = where + QStringLiteral(" action ") + Name(want[i]);
            expect(action, QStringLiteral("name"), got[i]->objectName(), want[i]->objectName());
            expect(action, QStringLiteral("separator"), got[i]->isSeparator(),
                   want[i]->isSeparator());
            expect(action, QStringLiteral("menu"), Name(got[i]->menu()), Name(want[i]->menu()));
            properties(got[i], want[i], action);
        }
    }
};

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // On a failed open the test goes on with empty bytes, and the assertion on the parsed document
    // reports it.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace

TEST(PanelBuilder, buildsEveryPanelAsQtDesignersLoaderDoes)
{
    // The program's three panel files and the test panel file.
    const QString files[] = {
        QStringLiteral(QUARVEL_SOURCE_DIR "/resources/QuarvelV50.uir"),
        QStringLiteral(QUARVEL_SOURCE_DIR "/resources/QuarvelConfV50.uir"),
        QStringLiteral(QUARVEL_SOURCE_DIR "/resources/QuarvelPWCtrlV50.uir"),
        QStringLiteral(QUARVEL_SOURCE_DIR "/tests/ui/platform/data/PlatformTest.uir"),
    };
    QUiLoader loader;
    int compared = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QByteArray bytes = FileBytes(path);
        // The same bytes go to both readers, so any difference comes from the builders.
        const uip::PanelDocument document = uip::ReadPanelDocument(bytes);
        ASSERT_TRUE(document.ok) << document.error.toStdString();
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        // QUiLoader makes the whole file as one root widget; unique_ptr deletes it with all its
        // children at the end of each file.
        const std::unique_ptr<QWidget> reference(loader.load(&buffer));
        ASSERT_NE(reference, nullptr) << loader.errorString().toStdString();
        // Each top-level node of the document is one panel, found in the reference as the direct
        // child of that name.
        for (const uip::PanelWidgetNode& node : document.root.children) {
            const uip::BuiltPanel built = uip::BuildPanel(document, node);
            ASSERT_NE(built.panel, nullptr) << built.error.toStdString();
            const QWidget* want =
                reference->findChild<QWidget*>(node.name, Qt::FindDirectChildrenOnly);
            ASSERT_NE(want, nullptr) << node.name.toStdString();
            TreeComparison comparison;
            // An empty start path makes the first path "/" followed by the panel's name.
            comparison.widgets(built.panel, want, QString());
            EXPECT_TRUE(comparison.differences.isEmpty())
                << comparison.differences.join('\n').toStdString();
            ++compared;
        }
    }
    EXPECT_GE(compared, 12); // the program's twelve kinds of panel, at least
}
