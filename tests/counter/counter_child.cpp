// A counter run for the crash test: confirms two EPIs on its workstation, prints
// "ready" and waits to be killed.
// Arguments: host port user password database socket estacao execucao
#include "data/Db.h"
#include "deliveries/counter/CounterList.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

using namespace tav;
using namespace tav::deliveries;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 9)
        return 2;
    db::Params p;
    p.host = a[1];
    p.port = a[2].toInt();
    p.user = a[3];
    p.password = a[4];
    p.database = a[5];
    p.socket = a[6];
    QString err;
    QSqlDatabase db = db::connect(QStringLiteral("child"), p, &err);
    if (!db.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 3;
    }
    CounterList list(db, a[7], a[8]);
    for (int i = 0; i < 2; ++i) {
        DeliveryEntry e;
        e.kind = &itemkind::epis();
        e.matricula = QStringLiteral("00000001");
        e.codigo = QStringLiteral("00000020");
        e.quantidade = 1;
        e.motivo = QStringLiteral("Troca");
        e.local = QStringLiteral("A1");
        e.usuario = QStringLiteral("clerk");
        e.data = QDate(2026, 3, 15);
        e.hora = QTime(9, 40 + i);
        const RecordResult r = list.confirma(e, false);
        if (!r.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
            return 4;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
