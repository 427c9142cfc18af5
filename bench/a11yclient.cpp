// bench_a11yclient: an assistive technology's part for the benchmarks, as a screen reader
// plays it: on the session's accessibility bus it registers for the events of every object (so
// that programs send them), hears them, and with --rows asks the list of each program that
// joins the bus for its rows, as a reader does when the list gets the focus. It runs until it
// is ended.
//
// usage: bench_a11yclient [--rows]
//
// It never sends org.freedesktop.DBus.Properties.GetAll to a program's objects: Qt 6.4 crashes
// on it. Properties are read one by one.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTextStream>
#include <QTimer>

namespace {

const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const int listRole = 31; // ATSPI_ROLE_LIST

struct Reference
{
    QString service;
    QDBusObjectPath path;
};

QList<Reference> references(const QDBusMessage &reply)
{
    QList<Reference> found;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return found;
    const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        Reference reference;
        argument.beginStructure();
        argument >> reference.service >> reference.path;
        argument.endStructure();
        found << reference;
    }
    argument.endArray();
    return found;
}

class Client : public QObject
{
    Q_OBJECT

public:
    Client(QDBusConnection bus, bool rows) : bus(bus), rows(rows)
    {
        // Every kind of event a screen reader listens to: programs send only those that some
        // client registered for.
        for (const char *event : {"object:", "window:", "focus:", "document:"}) {
            bus.call(QDBusMessage::createMethodCall(
                         registryService, QStringLiteral("/org/a11y/atspi/registry"),
                         QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"))
                     << QString::fromLatin1(event));
        }
        // And hears them, as a reader's match rules do.
        for (const char *interface : {"org.a11y.atspi.Event.Object", "org.a11y.atspi.Event.Window",
                                      "org.a11y.atspi.Event.Focus"}) {
            bus.connect(QString(), QString(), QString::fromLatin1(interface), QString(), this,
                        SLOT(heard()));
        }
        if (rows) {
            connect(&look, &QTimer::timeout, this, &Client::askRows);
            look.start(250);
        }
    }

public slots:
    void heard() { ++events; }

private:
    void askRows()
    {
        const QDBusMessage apps = bus.call(QDBusMessage::createMethodCall(
            registryService, QStringLiteral("/org/a11y/atspi/accessible/root"), accessibleInterface,
            QStringLiteral("GetChildren")));
        for (const Reference &app : references(apps))
            findLists(app, 0);
    }

    void findLists(const Reference &object, int depth)
    {
        if (depth > 8)
            return;
        QDBusMessage role = bus.call(QDBusMessage::createMethodCall(
            object.service, object.path.path(), accessibleInterface, QStringLiteral("GetRole")));
        if (role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty() &&
            role.arguments().first().toUInt() == listRole) {
            // The reader reads the rows that the list has: all it says it has.
            bus.call(QDBusMessage::createMethodCall(object.service, object.path.path(),
                                                    accessibleInterface,
                                                    QStringLiteral("GetChildren")));
            return;
        }
        const QDBusMessage children = bus.call(
            QDBusMessage::createMethodCall(object.service, object.path.path(), accessibleInterface,
                                           QStringLiteral("GetChildren")));
        for (const Reference &child : references(children))
            findLists(child, depth + 1);
    }

    QDBusConnection bus;
    bool rows;
    QTimer look;
    int events = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool rows = app.arguments().contains(QStringLiteral("--rows"));
    const QDBusReply<QString> address =
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (!address.isValid()) {
        QTextStream(stderr) << "bench_a11yclient: no accessibility bus\n";
        return 1;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("a11y"));
    if (!bus.isConnected()) {
        QTextStream(stderr) << "bench_a11yclient: cannot reach " << address.value() << "\n";
        return 1;
    }
    Client client(bus, rows);
    QTextStream(stdout) << "ready" << Qt::endl;
    return app.exec();
}

#include "a11yclient.moc"
