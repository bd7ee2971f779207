// The New Table dialog: a table name, the fields collected one by one through the field
// dialog, the temporary and review options, and Create Table, which checks the input,
// builds the statement with ArmarCreateTable, lets the user review it when asked and
// runs it through the helper query it was given.
#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class ReportList;
class SqliteQuery;

class TFNuevaTabla : public QDialog {
    Q_OBJECT
public:
    // `consulta` is the main window's helper query: it reads sqlite_master for the name
    // check and runs the CREATE statement.
    explicit TFNuevaTabla(SqliteQuery &consulta, QWidget *owner = nullptr);

    QLabel *Label1;
    QLineEdit *EditNombre;
    QPushButton *BAgregarCampo;
    ReportList *JvListaCampos;
    QCheckBox *CBTablaTemporal;
    QCheckBox *CBViewEditSQL;
    QPushButton *BCrear;
    QPushButton *BCancelar;
    QMenu *PopupMenu1;
    QAction *Agregarcampo1;
    QAction *Borrarcampo1;

    void BAgregarCampoClick();
    void Borrarcampo1Click();
    void BCrearClick();

private:
    // True when sqlite_master holds an object of this name, letter case ignored.
    bool nombreExiste(const QString &nombre);

    SqliteQuery &consulta_;
};
