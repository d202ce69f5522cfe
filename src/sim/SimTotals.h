#pragma once

#include "sim/SimCommandHandler.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <map>
#include <memory>

struct SimOptions;

// The controller's non-resettable totals: per arm and product, per additive and per
// recipe, each product and recipe with five kinds (IV, GV, GST, GSV, mass). The
// configuration queries that describe them (arms, products per arm, additives,
// recipes) are answered from the same data. Volume that flows in the load cycle is
// added to the first product of its arm and to the first recipe on that arm.
class SimTotals : public SimCommandHandler {
public:
    static constexpr int kArms = 6;
    static constexpr int kKinds = 5;
    static constexpr int kRecipes = 50;
    static constexpr int kAdditives = 24;
    static constexpr double kMaxTotal = 9999999;
    using Kinds = std::array<double, kKinds>;

    struct Product {
        QByteArray name;
        Kinds totals {};
    };
    struct Arm {
        int type = 1; // 0: one product, no count asked
        QList<Product> products;
    };
    struct Additive {
        int arm = 1;
        double volume = 0;
    };
    struct Recipe {
        int arm = 0; // 0: not used
        QByteArray name;
        Kinds totals {};
    };
    // A totals command refused with a code, at one address or (0) at every one.
    struct Refusal {
        int address = 0;
        QByteArray command;
        int code = 0;
    };

    // Totals for every arm that answers, growing with the given load cycle (may be none).
    SimTotals(const QSet<int>& addresses, SimCommandHandler* loadCycle);

    // As the options ask: built in or from --totals, with the --refuse-vt refusals;
    // none, with a reason, when the file or a refusal is wrong.
    static std::unique_ptr<SimTotals> fromOptions(
        const SimOptions& options, SimCommandHandler* loadCycle, QString& error);

    // Fixed totals from a JSON file (see the simulator's --help); false with a reason.
    bool load(const QString& path, QString& error);
    bool loadJson(const QByteArray& json, QString& error);
    // "[ADDRESS:]COMMAND=CODE", e.g. "1:VT A01=19".
    static bool parseRefusal(const QString& text, Refusal& out, QString& error);
    void addRefusal(const Refusal& refusal) { m_refusals.append(refusal); }

    bool handle(int address, const QByteArray& command, QByteArray& answer) override;

    const QList<Arm>& arms() const { return m_arms; }

private:
    bool config(int address, int directory, int number, int code, const QByteArray& echo, QByteArray& answer);
    bool total(int address, const QByteArray& command, QByteArray& answer);
    // Adds what flowed on each arm since the last look.
    void takeFlow();
    static QByteArray cell(double value);

    QSet<int> m_addresses;
    SimCommandHandler* m_loadCycle;
    QList<Arm> m_arms;
    QList<Additive> m_additives;
    std::map<int, Recipe> m_recipes; // by number, 1 to 50
    QList<Refusal> m_refusals;
    struct Seen {
        int transaction = -1;
        double volume = 0;
    };
    std::map<int, Seen> m_seen; // by arm address
};
