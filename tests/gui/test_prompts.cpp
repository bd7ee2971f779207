// The prompt layer: the Qt implementation's conversions, the default error report, and
// the scripted prompts every window test relies on.
#include "data/AppError.h"
#include "support/ScriptedPrompts.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

TEST(QtPromptsText, FiltersAndLineBreaks) {
    // filtroQt turns "label|pattern" pairs into ";;"-separated Qt filters: each pattern is
    // appended to its label with an upper-case twin ("*.sql" gives "(*.sql *.SQL)"), and "*.*"
    // becomes "*".
    EXPECT_EQ(QtPrompts::filtroQt(QStringLiteral("SQLite SQL Files (*.sql)|*.sql|All files (*.*)|*.*")),
              QStringLiteral("SQLite SQL Files (*.sql) (*.sql *.SQL);;All files (*.*) (*)"));
    EXPECT_EQ(QtPrompts::filtroQt(QString()), QString());
    // textoVisible turns both "\r" and "\r\n" into a single "\n".
    EXPECT_EQ(QtPrompts::textoVisible(QStringLiteral("a\rb\r\nc")), QStringLiteral("a\nb\nc"));
}

TEST(DefaultErrorReport, ShowsTheTextAndTheProgramGoesOn) {
    ScriptedPrompts p;
    PromptsScope scope(&p);
    bool after = false;
    // ejecutarComando catches the AppError and shows its text through the installed prompts, so
    // the next command still runs.
    ejecutarComando([] { throw AppError(QStringLiteral("no such table: x")); });
    ejecutarComando([&] { after = true; });
    EXPECT_EQ(p.mensajes(), QStringList{"no such table: x"});
    EXPECT_TRUE(after);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // CursorEspera is destroyed while the exception unwinds, which must bring back the normal
    // cursor.
    ejecutarComando([] {
        CursorEspera busy;
        throw AppError(QStringLiteral("x"));
    });
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // restored on the error path
}

TEST(ScriptedPromptsTest, DrivesADialogThroughItsControls) {
    ScriptedPrompts p;
    PromptsScope scope(&p);
    QDialog d;
    d.setWindowTitle(QStringLiteral("Probe"));
    auto *edit = new QLineEdit(&d);
    edit->setObjectName(QStringLiteral("EditNombre"));
    auto *ok = new QPushButton(QStringLiteral("OK"), &d);
    ok->setObjectName(QStringLiteral("BAceptar"));
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);

    // Scripted dialog handlers are queued and each prompts().ejecutar call uses the next one in
    // order.
    p.siDialogo([](QDialog &dlg) {
        hijo<QLineEdit>(dlg, "EditNombre")->setText(QStringLiteral("hola"));
        pulsar(dlg, "BAceptar");
    });
    p.siDialogo([](QDialog &) {}); // left open: counts as rejected
    EXPECT_EQ(prompts().ejecutar(d), QDialog::Accepted);
    EXPECT_EQ(edit->text(), QStringLiteral("hola"));
    EXPECT_EQ(prompts().ejecutar(d), QDialog::Rejected);

    FileDialogOptions o;
    o.defaultExt = QStringLiteral("db");
    // Each scripted save answer is used once; defaultExt is added only to a path that has no
    // extension.
    p.siGuardar(QStringLiteral("/tmp/nueva"));
    p.siGuardar(QStringLiteral("/tmp/x.sqb"));
    EXPECT_EQ(prompts().guardarArchivo(o), QStringLiteral("/tmp/nueva.db"));
    EXPECT_EQ(prompts().guardarArchivo(o), QStringLiteral("/tmp/x.sqb"));
    // agotado is true once every scripted answer has been used.
    EXPECT_TRUE(p.agotado());
}
