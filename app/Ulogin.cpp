/*
 * Runs the login dialog: takes the connection fields, tries them in a test session or a login
 * slot, and shows the history of past logins. On show the history fills the fields and the list; a
 * click on a row copies it into the fields, and a double click also connects. Connect finds a free
 * slot, checks the port, connects, saves the login in the history and then accepts the dialog.
 * Test and Connect share one counter of attempts, and the failure that uses up the last one closes
 * the dialog. After a deletion the list is filled again from m_history.
 */
#include "app/Ulogin.h"
#include "app/SessionRules.h"
#include "app/AppOptions.h"
#include "app/AppTexts.h"
#include "app/HelpLinks.h"
#include "app/UDM.h"
#include "app/Umain.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/LanguageSource.h"
#include "platform/mysql/Session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace halvora {

namespace {

const QString kLoginSection = QStringLiteral("FLogin");
const QString kDefaultPort = QStringLiteral("3306");
// Database names are case-sensitive on servers that keep tables in files of a case-sensitive
// file system: the system database is "mysql".
const QString kDefaultDatabase = QStringLiteral("mysql");
// The same text for a password of any length; an empty password shows as an empty cell.
const QString kMask = QStringLiteral("****");

// Set on the number column only: the key by which the history finds the row again, whatever the
// sort order.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kValueRole = Qt::UserRole + 1;  // a field's own text (the password unmasked)

// Rows sort by number in the number and port columns, by text elsewhere.
class HistoryRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Called by the list's sort. sortColumn() follows the header's indicator, so sortByColumn()
    // sets the indicator before it sorts. As numbers 9 comes before 10, as text it would come
    // after. The password column compares the shown text, so all filled passwords count as equal.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == Tflogin::NumberColumn || column == Tflogin::PortColumn) {
            bool a = false, b = false;
            const qlonglong x = text(column).toLongLong(&a), y = other.text(column).toLongLong(&b);
            if (a && b)
                return x < y;
            // Exactly one of the two is a number here. Answering with `a` puts the number first
            // from both sides, which a sort needs to stay consistent; two texts fall through to
            // the text comparison.
            if (a != b)
                return a;  // numbers before other text
        }
        return text(column) < other.text(column);
    }
};

QString fieldOf(const QTreeWidgetItem *row, int column) { return row->data(column, kValueRole).toString(); }

} // namespace

Tflogin::Tflogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FLogin"));
    setModal(true);
    if (Fmain)
        setFont(Fmain->font());
    buildForm();
    // Needs the list that buildForm() creates.
    translateColumns();
    resize(729, 477);
}

// Defined here, where Session is a complete type, as destroying m_testSession needs.
Tflogin::~Tflogin() = default;

// Falls back to the English text without a main window or a language source, and for a key whose
// text is empty.
QString Tflogin::formText(const QString &key, const QString &english) const
{
    const QString t = Fmain && Fmain->LangSource ? Fmain->LangSource->text(kLoginSection, key) : QString();
    return t.isEmpty() ? english : t;
}

void Tflogin::buildForm()
{
    const auto label = [this](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // With auto default off, Enter goes to the one default button, Connect_Btn, even when
        // another button has the focus.
        b->setAutoDefault(false);
        return b;
    };
    const auto lineEdit = [this](const char *name, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };

    edUsername = lineEdit("edUsername", {});
    edPassword = lineEdit("edPassword", {});
    edPassword->setEchoMode(QLineEdit::Password);
    edServer = new QComboBox(this);
    edServer->setObjectName(QStringLiteral("edServer"));
    edServer->setEditable(true);
    // Enter in the field does not add the typed text to the list; the entries come from the
    // history alone.
    edServer->setInsertPolicy(QComboBox::NoInsert);
    edPort = lineEdit("edPort", kDefaultPort);
    edSid = lineEdit("edSid", kDefaultDatabase);
    password_check = new QCheckBox(QStringLiteral("Save Password"), this);
    password_check->setObjectName(QStringLiteral("password_check"));

    auto *fields = new QGridLayout;
    const QList<QPair<QLabel *, QWidget *>> rows = {
        {label("Username_Label", "USER ID"), edUsername},
        {label("Password_Label", "PASSWORD"), edPassword},
        {label("Server_Label", "SERVER IP"), edServer},
        {label("Port_Label", "PORT"), edPort},
        {label("Sid_Label", "DATABASE"), edSid},
    };
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].first->setBuddy(rows[i].second);
        fields->addWidget(rows[i].first, i, 0);
        fields->addWidget(rows[i].second, i, 1);
    }
    fields->addWidget(password_check, int(rows.size()), 1);
    fields->setColumnStretch(1, 1);

    Test_Btn = button("Test_Btn", "&Test Connect");
    Connect_Btn = button("Connect_Btn", "&Connect");
    Connect_Btn->setDefault(true);
    Cancel_Btn = button("Cancel_Btn", "Cancel");
    Help_Btn = button("Help_Btn", "Help");
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {Connect_Btn, Test_Btn, Cancel_Btn, Help_Btn})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addSpacing(24);
    top->addLayout(buttons);

    LoginHistory_Band = button("LoginHistory_Band", "LOGIN HISTORY");
    LoginHistory_Band->setFlat(true);
    LoginHistory_Band->setToolTip(QString());
    QFont bandFont = LoginHistory_Band->font();
    bandFont.setBold(true);
    LoginHistory_Band->setFont(bandFont);

    Password_ListView = new QTreeWidget(this);
    Password_ListView->setObjectName(QStringLiteral("Password_ListView"));
    Password_ListView->setColumnCount(6);
    Password_ListView->setRootIsDecorated(false);
    Password_ListView->setUniformRowHeights(true);
    Password_ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    Password_ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Password_ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Password_ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = Password_ListView->header();
    header->setSectionsClickable(true);
    // No arrow until the user sorts: the rows start in history order.
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(true);
    const int widths[] = {36, 110, 90, 150, 60};
    // Five widths for six columns: the last one stretches over the rest.
    for (int c = 0; c < 5; ++c)
        Password_ListView->setColumnWidth(c, widths[c]);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("Delete selected row"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("Delete password  of selected row"));
    N2->setObjectName(QStringLiteral("N2"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    N4 = PopupMenu1->addAction(QStringLiteral("Delete all history"));
    N4->setObjectName(QStringLiteral("N4"));

    HistoryDelete_Btn = button("HistoryDelete_Btn", "&Delete all history");
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(HistoryDelete_Btn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addWidget(LoginHistory_Band);
    layout->addWidget(Password_ListView, 1);
    layout->addLayout(bottom);

    setTabOrder(edUsername, edPassword);
    setTabOrder(edPassword, edServer);
    setTabOrder(edServer, edPort);
    setTabOrder(edPort, edSid);
    setTabOrder(edSid, password_check);
    setTabOrder(password_check, Connect_Btn);

    connect(Connect_Btn, &QPushButton::clicked, this, &Tflogin::Connect_BtnClick);
    connect(Test_Btn, &QPushButton::clicked, this, &Tflogin::Test_BtnClick);
    connect(Cancel_Btn, &QPushButton::clicked, this, &Tflogin::Cancel_BtnClick);
    connect(Help_Btn, &QPushButton::clicked, this, &Tflogin::Help_BtnClick);
    connect(HistoryDelete_Btn, &QPushButton::clicked, this, &Tflogin::HistoryDelete_BtnClick);
    connect(LoginHistory_Band, &QPushButton::clicked, this, &Tflogin::Password_ListViewBandClick);
    connect(Password_ListView, &QTreeWidget::itemClicked, this, &Tflogin::Password_ListView1Click);
    connect(Password_ListView, &QTreeWidget::itemDoubleClicked, this, &Tflogin::Password_ListViewDblClick);
    connect(Password_ListView, &QWidget::customContextMenuRequested, this, &Tflogin::PopupMenu1Popup);
    connect(header, &QHeaderView::sectionClicked, this, &Tflogin::sortByColumn);
    connect(N1, &QAction::triggered, this, &Tflogin::N1Click);
    connect(N2, &QAction::triggered, this, &Tflogin::N2Click);
    // The menu entry and the button share one slot, so both ask before deleting.
    connect(N4, &QAction::triggered, this, &Tflogin::HistoryDelete_BtnClick);
}

void Tflogin::translateColumns()
{
    // The column captions are items of the list, which the window translation leaves to it.
    const char *english[] = {"#", "USER ID", "PASSWORD", "SERVER IP", "PORT", "DATABASE"};
    QStringList labels;
    for (int c = 0; c < 6; ++c)
        labels << formText(QStringLiteral("Password_ListView.Columns[%1].Caption").arg(c), QString::fromLatin1(english[c]));
    Password_ListView->setHeaderLabels(labels);
}

// Gives an empty string for no row.
QString Tflogin::rowKey(const QTreeWidgetItem *row) { return row ? row->data(0, kKeyRole).toString() : QString(); }

void Tflogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. Reloading then would overwrite what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void Tflogin::FormShow()
{
    Password_ListView->clear();
    setWindowTitle(formText(QStringLiteral("Caption"), QStringLiteral("Database login -")) + Dialogs::boxTitle());

    // Loaded once and passed on, so the fields and the list show the same state of the history.
    const LoginHistory::Contents history = m_history.load();
    // Without a recent login the fields keep what they have, on the first show the defaults from
    // buildForm().
    if (const auto &recent = history.recent) {
        edUsername->setText(recent->fields.login);
        edPassword->setText(recent->fields.password);
        edServer->setEditText(recent->fields.server);
        edPort->setText(recent->fields.port);
        edSid->setText(recent->fields.database);
    }
    // Comes after the server text is set, because the fill puts back the text it finds in the
    // server box.
    fillHistoryList(history, true);
    resize(729, 477);
}

void Tflogin::fillHistoryList(bool applyItemSave) { fillHistoryList(m_history.load(), applyItemSave); }

// Rebuilds the list and the server choices. `applyItemSave` also sets the Save Password box from
// the history; the callers after a deletion of rows or passwords and after a band click pass
// false, so the user's own choice stays.
void Tflogin::fillHistoryList(const LoginHistory::Contents &history, bool applyItemSave)
{
    // clear() and addItems() can change the edit text of the combo box, so it is saved here and
    // restored after them.
    const QString typedServer = edServer->currentText();
    Password_ListView->clear();
    edServer->clear();
    QList<QTreeWidgetItem *> items;
    QStringList servers;
    items.reserve(history.rows.size());
    servers.reserve(history.rows.size());
    int number = 0;
    for (const LoginEntry &e : history.rows) {
        auto *row = new HistoryRow;
        // Numbers follow the history order from 1 and stay with their row when the list is sorted.
        row->setText(NumberColumn, QString::number(++number));
        // The empty first value stands for the number column, so that an index here equals the
        // column number.
        const QString values[] = {QString(), e.fields.login, e.fields.password, e.fields.server, e.fields.port,
                                  e.fields.database};
        for (int c = LoginColumn; c <= DatabaseColumn; ++c) {
            row->setData(c, kValueRole, values[c]);
            // The cell shows the mask, while the value under kValueRole stays the real text, which
            // copyRowToFields() needs.
            row->setText(c, c == PasswordColumn ? (values[c].isEmpty() ? QString() : kMask) : values[c]);
        }
        row->setData(NumberColumn, kKeyRole, e.key);
        items << row;
        servers << e.fields.server;  // newest first; duplicates stay
    }
    // The list takes ownership of the rows, which were created without a parent.
    Password_ListView->addTopLevelItems(items);
    edServer->addItems(servers);
    // With an empty history the box stays as it is.
    if (applyItemSave && !history.rows.isEmpty())
        password_check->setChecked(history.itemSave);
    edServer->setEditText(typedServer);
    // New rows arrive in history order, so a sort chosen earlier is applied again; -1 means none
    // was.
    if (m_sortColumn >= 0)
        Password_ListView->sortItems(m_sortColumn, m_sortOrder);
}

void Tflogin::sortByColumn(int column)
{
    // Compares with the old m_sortColumn, so it must run before the assignment below. Clicks on
    // PORT, PORT, PORT and SERVER IP give ascending, descending, ascending and ascending.
    m_sortOrder = (column == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                                  : Qt::AscendingOrder;
    m_sortColumn = column;
    QHeaderView *header = Password_ListView->header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, m_sortOrder);
    Password_ListView->sortItems(column, m_sortOrder);
}

void Tflogin::Password_ListViewBandClick()
{
    // Sorting moves the rows themselves, so the history order comes back only by filling the list
    // again, and the sort column has to be reset before that.
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    Password_ListView->header()->setSortIndicatorShown(false);
    fillHistoryList(false);
}

void Tflogin::copyRowToFields(const QTreeWidgetItem *row)
{
    edUsername->setText(fieldOf(row, LoginColumn));
    // Takes the value kept beside the cell, so the field gets the password itself and not the
    // mask.
    edPassword->setText(fieldOf(row, PasswordColumn));
    edServer->setEditText(fieldOf(row, ServerColumn));
    edPort->setText(fieldOf(row, PortColumn));
    edSid->setText(fieldOf(row, DatabaseColumn));
}

void Tflogin::Password_ListView1Click()
{
    if (const QTreeWidgetItem *row = Password_ListView->currentItem())
        copyRowToFields(row);
}

void Tflogin::Password_ListViewDblClick()
{
    if (const QTreeWidgetItem *row = Password_ListView->currentItem()) {
        copyRowToFields(row);
        // Takes the same way as the button, with its checks and its count of attempts.
        Connect_BtnClick();
    }
}

void Tflogin::PopupMenu1Popup(const QPoint &pos)
{
    // A list reports this position relative to its viewport, not to the outer widget with the
    // header.
    PopupMenu1->popup(Password_ListView->viewport()->mapToGlobal(pos));
}

// Gives keys, not positions, so the right rows are named in a sorted list too.
QStringList Tflogin::selectedKeys() const
{
    QStringList keys;
    const auto rows = Password_ListView->selectedItems();
    for (const QTreeWidgetItem *row : rows)
        keys << rowKey(row);
    return keys;
}

void Tflogin::N1Click()
{
    if (!m_history.deleteRows(selectedKeys()))
        Dialogs::showMessage(this, m_history.lastError(), Dialogs::Kind::Error);
    // Filled again after a failure too, so the list shows what the history holds now.
    fillHistoryList(false);
}

void Tflogin::N2Click()
{
    if (!m_history.deletePasswords(selectedKeys()))
        Dialogs::showMessage(this, m_history.lastError(), Dialogs::Kind::Error);
    fillHistoryList(false);
}

void Tflogin::HistoryDelete_BtnClick()
{
    if (!Fmain)
        return;
    if (Dialogs::ask(this, Fmain->message(85), Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    if (!m_history.eraseAll()) {
        Dialogs::showMessage(this, m_history.lastError(), Dialogs::Kind::Error);
        return;
    }
    // Reloads the list first. The fields are cleared after it, since FormShow() can fill them from
    // a recent login and keeps the server text. Port and database keep their text.
    FormShow();
    edUsername->clear();
    edPassword->clear();
    edServer->clear();
    edServer->setEditText(QString());
    Dialogs::showMessage(this, Fmain->message(86));
}

void Tflogin::Help_BtnClick()
{
    const IniFile ini(AppPaths::settingsFile());
    // The login help address comes first; the general help page stands in when that key is
    // missing.
    const QString address =
        ini.readString(QStringLiteral("help"), QStringLiteral("loginhelp"), readHelpAddresses(ini).helpPage);
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    // Any other scheme, for example file, is ignored without a message.
    if ((scheme == QLatin1String("https") || scheme == QLatin1String("http")) && isOpenableAddress(url))
        QDesktopServices::openUrl(url);
}

void Tflogin::Cancel_BtnClick() { reject(); }

void Tflogin::applyDefaults()
{
    // Only a truly empty field is filled: a single blank in the port field stays and is refused
    // later by typedParams().
    if (edSid->text().isEmpty())
        edSid->setText(kDefaultDatabase);
    if (edPort->text().isEmpty())
        edPort->setText(kDefaultPort);
}

// Cuts each text to kFieldLimit characters. The connection and the history entry both start from
// these values, so they agree on a text that was cut.
LoginFields Tflogin::typedFields() const
{
    LoginFields f;
    f.login = edUsername->text().left(kFieldLimit);
    f.password = edPassword->text().left(kFieldLimit);
    f.server = edServer->currentText().left(kFieldLimit);
    f.port = edPort->text().left(kFieldLimit);
    f.database = edSid->text().left(kFieldLimit);
    return f;
}

// Turns the fields into connection parameters. On a bad port it sets `error`, returns false and
// leaves `params` untouched; on success `error` is untouched.
bool Tflogin::typedParams(ConnectParams *params, QString *error) const
{
    const LoginFields f = typedFields();
    bool ok = false;
    const int port = f.port.trimmed().toInt(&ok, 10);
    // 0 and 65536 are refused as well as text; 3306 with blanks around it passes.
    if (!ok || port < 1 || port > 65535) {
        *error = formText(QStringLiteral("InvalidPort"), QStringLiteral("The port must be a number from 1 to 65535: %1"))
                     .arg(f.port);
        return false;
    }
    params->user = f.login;
    params->password = f.password;
    params->host = f.server;
    params->port = port;
    params->database = f.database;
    // Without a main window the charset is the one for code 0.
    params->charset = charsetForCode(Fmain ? Fmain->CharsetCode : 0);
    return true;
}

void Tflogin::attemptFailed(const QString &text)
{
    // Read before the count goes down: with 1 left this was the last try. With 3 left, the third
    // failure closes the dialog, and its message is still shown before that.
    const bool last = m_attemptsLeft <= 1;
    --m_attemptsLeft;
    Dialogs::showMessage(this, text, Dialogs::Kind::Error);
    edServer->setFocus();
    if (last)
        reject();
}

void Tflogin::Connect_BtnClick()
{
    if (!DM || !Fmain)
        return;
    // Comes before typedFields(), so the defaults are part of the identity that is compared and of
    // the history entry.
    applyDefaults();
    const LoginFields typed = typedFields();
    const ConnectionIdentity wanted{typed.login, typed.server, typedPort(typed.port), typed.database};
    SessionSlot *slot = nullptr;
    for (int n = 1; n <= TDM::kLoginSlots; ++n) {
        SessionSlot *s = DM->OraSession(n);
        if (!s->inUse()) {
            slot = s;
            break;
        }
        if (sameConnection(s->identity(), wanted)) {
            Dialogs::showMessage(this, Fmain->message(83));
            return;
        }
    }
    // With no slot left the dialog tells so and stays open; no attempt is used up, since no
    // connection was tried.
    if (!slot) {
        Dialogs::showMessage(this, Fmain->message(84));
        return;
    }

    ConnectParams params;
    QString error;
    // A bad port uses up an attempt just like a refused connection.
    if (!typedParams(&params, &error)) {
        attemptFailed(error);
        return;
    }
    if (!DM->connectSlot(slot, params, Fmain->options.DefaultAutoCommit, &error)) {
        attemptFailed(error);
        return;
    }

    // Comes after the connection succeeded, so a failed login does not enter the history.
    const LoginHistory::SaveResult saved = m_history.saveLogin(typed, password_check->isChecked());
    // The session is connected whatever became of its history entry: a history that could not
    // be written is told (once), and the dialog closes on the connected session.
    const bool notWritten = saved.status == LoginHistory::SaveStatus::FolderFailed ||
                            saved.status == LoginHistory::SaveStatus::WriteFailed;
    // Called after a good write as well; the flag tells the outcome.
    settingsWriteResult(this, m_history.path(), !notWritten, saved.error);
    // Told apart from the write result and only as a warning, since the login itself went through.
    if (!saved.passwordError.isEmpty())
        Dialogs::showMessage(this,
                             formText(QStringLiteral("PasswordNotSaved"),
                                      QStringLiteral("The password was not saved in the connection history: %1"))
                                 .arg(saved.passwordError),
                             Dialogs::Kind::Warning);
    accept();
}

// Needs no login slot and writes nothing to the history. Its failures count as attempts like those
// of Connect.
void Tflogin::Test_BtnClick()
{
    applyDefaults();
    ConnectParams params;
    QString error;
    if (!typedParams(&params, &error)) {
        attemptFailed(error);
        return;
    }
    if (!m_testSession)
        m_testSession = std::make_unique<Session>();
    // The session object is kept for later tests, so the connection of the previous test is closed
    // before the new values are tried.
    m_testSession->disconnect();
    SqlError err;
    if (!m_testSession->connect(params, &err)) {
        attemptFailed(err.text);
        return;
    }
    if (Fmain)
        Dialogs::showMessage(this, Fmain->message(87));
}

} // namespace halvora
