// The New Index dialog: a name, the Unique flag, an optional conflict word and the
// index's columns, picked from the table's columns and put in order with the arrow and
// Move Up / Move Down buttons. Create checks the input, shows the statement and runs it;
// an error is shown and the dialog stays open with everything as it was.
//
// While the dialog is open every column of the table is in exactly one of the two
// lists, once.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class SqliteConnection;
class SqliteQuery;

class TFNuevoIndice : public QDialog {
    Q_OBJECT
public:
    // `conn` answers the table's columns; `consulta` (the main window's helper query)
    // runs the CREATE INDEX.
    TFNuevoIndice(SqliteConnection &conn, SqliteQuery &consulta, QWidget *owner = nullptr);

    // The table the index is made on; set before Ejecutar().
    QString Tabla;

    // Fills the column lists (FormShow) and shows the dialog modally through prompts().
    int Ejecutar();

    void FormShow();
    void CargarColumnas();
    void HabilitarFlechas();
    // Moves the selected items of `origen`, last to first, to the end of `destino`.
    static void MoverSeleccion(QListWidget *origen, QListWidget *destino);
    void BAgregarClick();
    void BQuitarClick();
    void BSubeClick();
    void BBajaClick();
    void BCrearClick();

    QLabel *Label1;
    QLineEdit *EditNombreIndice;
    QCheckBox *CBUnique;
    QLabel *Label2;
    QComboBox *CBConflict;
    QLabel *Label3;
    QListWidget *LBColumns;
    QListWidget *LBIndexColumns;
    QPushButton *BAgregar;
    QPushButton *BQuitar;
    QPushButton *BSube;
    QPushButton *BBaja;
    QPushButton *BCrear;
    QPushButton *BCerrar;

private:
    // Moves the selected item of LBIndexColumns by `paso` places when it stays inside.
    void moverIndice(int paso);

    SqliteConnection &conn_;
    SqliteQuery &consulta_;
};
