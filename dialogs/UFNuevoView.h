// The New View dialog: a name, the view's SELECT statement in the SQL editor and the
// temporary flag. Accept wraps the statement in CREATE VIEW and runs it; an error is
// shown and the dialog stays open with everything as it was.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SqlEditor;
class SqliteQuery;

class TFNuevoView : public QDialog {
    Q_OBJECT
public:
    // `consulta` (the main window's helper query) runs the CREATE VIEW.
    explicit TFNuevoView(SqliteQuery &consulta, QWidget *owner = nullptr);

    void Button2Click();

    QLabel *Label1;
    QLineEdit *EditNombre;
    QLabel *Label2;
    SqlEditor *MemoSQL;
    QCheckBox *CBTemporal;
    QPushButton *Button2;
    QPushButton *BCancelar;

private:
    SqliteQuery &consulta_;
};
