/*
 * Finds which input-method framework answers on D-Bus, lists what it offers, and switches the
 * desktop to one method and back. desktopInputMethods asks IBus first and fcitx5 next, and notes
 * the one that answered in the shared State. activateInputMethod builds on that fresh look, saves
 * the desktop's earlier id at the first switch and records what it switched on; closeInputMethod
 * goes back by that record. A Bus is made for each question and dropped after it, and setting a
 * route clears the whole State.
 */
#include "platform/input_methods.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <optional>

namespace platform {

namespace {

// IBus has one name for its service and its interface, so the calls below pass this in both
// places.
const QString kIBusService = QStringLiteral("org.freedesktop.IBus");
const QString kIBusPath = QStringLiteral("/org/freedesktop/IBus");
const QString kFcitxService = QStringLiteral("org.fcitx.Fcitx5");
const QString kFcitxPath = QStringLiteral("/controller");
const QString kFcitxInterface = QStringLiteral("org.fcitx.Fcitx.Controller1");

struct State {
    InputMethodRoute route;
    // Rewritten by every look, while switchedOn changes only on a successful switch, a close or a
    // new route; the two differ when another framework answers later.
    InputMethodFramework framework = InputMethodFramework::None;
    QString active;           // the name this program switched on
    QString before;           // the id the desktop had before
    InputMethodFramework switchedOn = InputMethodFramework::None;
};

State &state()
{
    static State s;
    return s;
}

// One connection per look: the desktop's daemons come and go while Orvex runs.
class Bus {
public:
    // An empty address borrows Qt's shared session connection, which other code in the process may
    // be using, so the destructor closes only a connection opened here.
    explicit Bus(const QString &address)
        : connection_(address.isEmpty() ? QDBusConnection::sessionBus() : open(address)), owned_(!address.isEmpty())
    {
    }
    ~Bus()
    {
        if (owned_)
            QDBusConnection::disconnectFromBus(connection_.name());
    }
    // A copy would close the named connection while the first object still uses it.
    Bus(const Bus &) = delete;
    Bus &operator=(const Bus &) = delete;

    bool connected() const { return connection_.isConnected(); }
    // Waits at most the route's replyMs; a timeout or an absent service comes back as an error
    // message, which answered() tells from a reply. The limit holds per call, so a look that asks
    // several buses can wait several times as long.
    QDBusMessage call(const QString &service, const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return connection_.call(message, QDBus::Block, state().route.replyMs);
    }

private:
    static QDBusConnection open(const QString &address)
    {
        static std::atomic<int> count{0};
        // Qt returns the existing connection when a name is already taken, whatever the address,
        // so the counter gives each one a name of its own.
        return QDBusConnection::connectToBus(address, QStringLiteral("zemlor-ime-%1").arg(++count));
    }
    QDBusConnection connection_;
    bool owned_;
};

bool answered(const QDBusMessage &reply) { return reply.type() == QDBusMessage::ReplyMessage; }

// IBus publishes the address of its own bus in a file named after the machine and the display.
QString publishedIBusAddress()
{
    const QString fromDesktop = qEnvironmentVariable("IBUS_ADDRESS");
    if (!fromDesktop.isEmpty())
        return fromDesktop;
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/ibus/bus"));
    // QDir::Time puts the newest file first, so the address comes from the latest file that has
    // one.
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Time);
    for (const QFileInfo &file : files) {
        QFile f(file.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine(4096).trimmed();
            // The prefix is 13 characters long; mid(13) keeps all that follows, including the
            // further "=" signs that D-Bus addresses contain.
            if (line.startsWith("IBUS_ADDRESS="))
                return QString::fromUtf8(line.mid(13));
        }
    }
    return QString();
}

// A serialised IBus object arrives wrapped in variants: unwrap to the structure.
QDBusArgument structureOf(QVariant value)
{
    // Each pass takes off one wrapper. A value with no D-Bus argument inside ends as an empty
    // QDBusArgument, which engineOf turns away by its type.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.value<QDBusArgument>();
}

// An IBusEngineDesc: (s type, a{sv} attachments, s name, s longname, ...); the rest is not read.
std::optional<InputMethod> engineOf(const QVariant &value)
{
    const QDBusArgument argument = structureOf(value);
    if (argument.currentType() != QDBusArgument::StructureType)
        return std::nullopt;
    QString type, name, longName;
    QVariantMap attachments;
    argument.beginStructure();
    // Reading goes by position, so the attachments must be taken out to reach the name, though
    // nothing uses them.
    argument >> type >> attachments >> name >> longName;
    argument.endStructure();
    if (type != QStringLiteral("IBusEngineDesc") || name.isEmpty())
        return std::nullopt;
    return InputMethod{longName.isEmpty() ? name : longName, name};
}

// A failed call and an empty reply both give an invalid QVariant, so callers have one case to
// check.
QVariant property(const Bus &bus, const QString &name)
{
    const QDBusMessage reply = bus.call(kIBusService, kIBusPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {kIBusService, name});
    return answered(reply) && !reply.arguments().isEmpty() ? reply.arguments().first() : QVariant();
}

// nullopt means IBus did not answer on this bus and the search goes on; an empty list means it
// answered with nothing but keyboard layouts, and the search ends there.
std::optional<std::vector<InputMethod>> ibusEngines(const Bus &bus)
{
    if (!bus.connected())
        return std::nullopt;
    const QVariant engines = property(bus, QStringLiteral("Engines"));
    if (!engines.isValid())
        return std::nullopt;
    std::vector<InputMethod> out;
    const QDBusArgument list = structureOf(engines);
    list.beginArray();
    while (!list.atEnd()) {
        QDBusVariant item;
        list >> item;
        // Keyboard layouts are engines to IBus, but not input methods to the operator.
        if (const auto engine = engineOf(item.variant()); engine && !engine->id.startsWith(QStringLiteral("xkb:")))
            out.push_back(*engine);
    }
    list.endArray();
    return out;
}

// Tells no answer from an empty list as ibusEngines does.
std::optional<std::vector<InputMethod>> fcitxMethods(const Bus &bus)
{
    if (!bus.connected())
        return std::nullopt;
    const QDBusMessage reply = bus.call(kFcitxService, kFcitxPath, kFcitxInterface, QStringLiteral("AvailableInputMethods"));
    if (!answered(reply) || reply.arguments().isEmpty())
        return std::nullopt;
    std::vector<InputMethod> out;
    // a(ssssssb): unique name, name, native name, icon, label, language, configurable.
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString unique, name, native, icon, label, language;
        bool configurable = false;
        list.beginStructure();
        // All seven fields are read to match the signature, though only the first two are kept.
        list >> unique >> name >> native >> icon >> label >> language >> configurable;
        list.endStructure();
        // "keyboard-us" is a plain layout and is dropped; a method without a name is listed under
        // its unique name.
        if (!unique.isEmpty() && !unique.startsWith(QStringLiteral("keyboard-")))
            out.push_back({name.isEmpty() ? unique : name, unique});
    }
    list.endArray();
    return out;
}

// IBus's own bus: the route's, else the one the desktop published; a route with a private session
// bus never reaches the desktop's IBus.
QString ibusAddress()
{
    const InputMethodRoute &route = state().route;
    // With only a session address set this returns an empty text, so ibusBuses lists that session
    // bus alone.
    if (!route.ibusAddress.isEmpty() || !route.sessionAddress.isEmpty())
        return route.ibusAddress;
    return publishedIBusAddress();
}

// Where IBus may answer, its own bus first; an empty address is the session bus.
QStringList ibusBuses()
{
    QStringList buses;
    if (const QString own = ibusAddress(); !own.isEmpty())
        buses << own;
    buses << state().route.sessionAddress;
    return buses;
}

// IBus on its own bus, then on the session bus; then fcitx5.
InputMethodFramework look(std::vector<InputMethod> &methods)
{
    for (const QString &address : ibusBuses()) {
        const Bus bus(address);
        // An empty engine list still counts as found, so fcitx5 is asked only when IBus answers on
        // none of its buses.
        if (auto found = ibusEngines(bus)) {
            methods = std::move(*found);
            return InputMethodFramework::IBus;
        }
    }
    const Bus session(state().route.sessionAddress);
    if (auto found = fcitxMethods(session)) {
        methods = std::move(*found);
        return InputMethodFramework::Fcitx5;
    }
    methods.clear();
    return InputMethodFramework::None;
}

// The bus on which IBus answered.
QString answeringIBusAddress()
{
    const QStringList buses = ibusBuses();
    for (const QString &address : buses) {
        const Bus bus(address);
        if (ibusEngines(bus))
            return address;
    }
    // The list is never empty, because ibusBuses always adds the session address. This is reached
    // when IBus no longer answers, and the caller's own call then meets the error.
    return buses.last();
}

QString errorOf(const QDBusMessage &reply)
{
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

bool setIBusEngine(const QString &id, QString *why)
{
    const Bus bus(answeringIBusAddress());
    const QDBusMessage reply = bus.call(kIBusService, kIBusPath, kIBusService, QStringLiteral("SetGlobalEngine"), {id});
    if (!answered(reply) && why != nullptr)
        *why = errorOf(reply);
    return answered(reply);
}

// Empty when IBus gives no answer or no readable engine; closeInputMethod then has nothing to
// restore.
QString ibusGlobalEngine()
{
    const Bus bus(answeringIBusAddress());
    const auto engine = engineOf(property(bus, QStringLiteral("GlobalEngine")));
    return engine ? engine->id : QString();
}

bool fcitxCall(const QString &method, const QVariantList &arguments, QString *why)
{
    const Bus bus(state().route.sessionAddress);
    const QDBusMessage reply = bus.call(kFcitxService, kFcitxPath, kFcitxInterface, method, arguments);
    if (!answered(reply) && why != nullptr)
        *why = errorOf(reply);
    return answered(reply);
}

QString fcitxCurrent()
{
    const Bus bus(state().route.sessionAddress);
    const QDBusMessage reply = bus.call(kFcitxService, kFcitxPath, kFcitxInterface, QStringLiteral("CurrentInputMethod"));
    return answered(reply) && !reply.arguments().isEmpty() ? reply.arguments().first().toString() : QString();
}

} // namespace

void setInputMethodRoute(const InputMethodRoute &route)
{
    // Forgets what was switched on without switching it back, so closeInputMethod has to come
    // first if the desktop should be restored.
    state() = State{};
    state().route = route;
}

InputMethodFramework inputMethodFramework() { return state().framework; }

std::vector<InputMethod> desktopInputMethods()
{
    std::vector<InputMethod> methods;
    state().framework = look(methods);
    return methods;
}

QStringList installedInputMethods()
{
    QStringList names;
    for (const InputMethod &method : desktopInputMethods())
        names << method.name;
    return names;
}

bool activateInputMethod(const QString &name, QString *why)
{
    // This look also refreshes the framework that the switch below goes by, so the id and the
    // framework belong together.
    const std::vector<InputMethod> methods = desktopInputMethods();
    const auto found = std::find_if(methods.begin(), methods.end(), [&](const InputMethod &m) { return m.name == name; });
    if (found == methods.end())
        return false;
    State &s = state();
    // Only the first switch saves the earlier id: going from A to B and then to C keeps A, where
    // saving again would make closeInputMethod return to B.
    const bool firstSwitch = s.switchedOn == InputMethodFramework::None;
    bool done = false;
    switch (s.framework) {
    case InputMethodFramework::IBus:
        if (firstSwitch)
            s.before = ibusGlobalEngine();
        done = setIBusEngine(found->id, why);
        break;
    case InputMethodFramework::Fcitx5:
        if (firstSwitch)
            s.before = fcitxCurrent();
        // Activate is sent only after the method was accepted; if either call fails, active and
        // switchedOn keep their former values.
        done = fcitxCall(QStringLiteral("SetCurrentIM"), {found->id}, why) && fcitxCall(QStringLiteral("Activate"), {}, why);
        break;
    case InputMethodFramework::None:
        break;
    }
    if (done) {
        s.active = found->name;
        s.switchedOn = s.framework;
    }
    return done;
}

QString activeInputMethod() { return state().active; }

void closeInputMethod()
{
    State &s = state();
    // Goes by switchedOn and not by framework, since a later look may have found another one. With
    // None nothing is sent, so a second close does no harm.
    switch (s.switchedOn) {
    case InputMethodFramework::IBus:
        if (!s.before.isEmpty())
            setIBusEngine(s.before, nullptr);
        break;
    case InputMethodFramework::Fcitx5:
        if (!s.before.isEmpty())
            fcitxCall(QStringLiteral("SetCurrentIM"), {s.before}, nullptr);
        // Sent even when no earlier method is known, so that fcitx5 stops composing in either
        // case.
        fcitxCall(QStringLiteral("Deactivate"), {}, nullptr);
        break;
    case InputMethodFramework::None:
        break;
    }
    // Cleared whether or not the calls succeeded, so the next activation saves the desktop's
    // method afresh.
    s.active.clear();
    s.before.clear();
    s.switchedOn = InputMethodFramework::None;
}

} // namespace platform
