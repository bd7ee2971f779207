// The New Trigger dialog: a name, the timing and event words, the columns for an
// UPDATE OF trigger, the trigger's body in the SQL editor and the temporary flag. Accept
// builds the CREATE TRIGGER statement and runs it; an error is shown and the dialog
// stays open with everything as it was.
#pragma once

#include "widgets/ListaMarcable.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SqlEditor;
class SqliteQuery;

class TFNuevoTrigger : public QDialog {
    Q_OBJECT
public:
    // `consulta` (the main window's helper query) runs the CREATE TRIGGER.
    explicit TFNuevoTrigger(SqliteQuery &consulta, QWidget *owner = nullptr);

    // The table the trigger is made on; set by the opener.
    QString Tabla;
    // Adds one unchecked column to the UPDATE OF list.
    void AgregarColumna(const QString &nombre);
    // The checked columns, in list order.
    QStringList ColumnasMarcadas() const;

    void FormCreate();
    void CBEventoChange();
    void BAceptarClick();

    QLabel *Label1;
    QLineEdit *EditNombre;
    QLabel *Label2;
    QComboBox *CBBeforeAfter;
    QComboBox *CBEvento;
    QLabel *Label4;
    ListaMarcable *CBLBColumnas;
    QLabel *Label3;
    SqlEditor *MemoSQL;
    QCheckBox *CBTemporal;
    QPushButton *BAceptar;
    QPushButton *BCancelar;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    SqliteQuery &consulta_;
};
