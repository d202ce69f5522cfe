/*
 * Answers the controller's VT total queries and the PV reads that describe arms, products,
 * additives and recipes. The totals start from built-in values derived from arm and recipe
 * numbers, or come from a JSON file through load, and fromOptions builds the object and adds the
 * refusals. Every VT query first runs takeFlow, which asks the load cycle for each served arm's RT
 * and TN answers. takeFlow then adds what has flowed since its last look to that arm's first
 * product and to its first recipe. handle tries the refusals before anything else and declines
 * every command it does not answer, so later handlers can take it.
 */
#include "sim/SimTotals.h"

#include "sim/SimGrammar.h"
#include "sim/SimOptions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Rejection codes: out of range for an unknown additive, product or recipe, and not installed for
// an additive that belongs to another arm.
constexpr int kOutOfRange = 3;
constexpr int kNotInstalled = 19;
// The letters and the names run in parallel, so R is IV, G is GV, N is GST, P is GSV and M is Mass
// at index 4.
constexpr char kLetters[] = "RGNPM";
const char* const kKindNames[] = { "IV", "GV", "GST", "GSV", "Mass" };

int kindOf(const QByteArray& word)
{
    if (word.size() != 1)
        return -1;
    for (int k = 0; k < SimTotals::kKinds; ++k) {
        if (word.at(0) == kLetters[k])
            return k;
    }
    return -1;
}

// A key that is absent keeps the value already in out. A key that is present must be a JSON number
// from 0 to kMaxTotal.
bool readKinds(const QJsonObject& o, SimTotals::Kinds& out, const QString& where, QString& error)
{
    for (int k = 0; k < SimTotals::kKinds; ++k) {
        const QJsonValue v = o.value(QLatin1String(kKindNames[k]));
        if (v.isUndefined())
            continue;
        const double d = v.toDouble(-1);
        if (!v.isDouble() || d < 0 || d > SimTotals::kMaxTotal) {
            error = QStringLiteral("%1: %2 is not a number from 0 to 9999999").arg(where, QLatin1String(kKindNames[k]));
            return false;
        }
        out[size_t(k)] = d;
    }
    return true;
}

} // namespace

SimTotals::SimTotals(const QSet<int>& addresses, SimCommandHandler* loadCycle)
    : m_addresses(addresses)
    , m_loadCycle(loadCycle)
{
    // Six products on every arm that answers (as many as an arm may have, so that a
    // stored configuration finds totals for each of its own), an additive on each
    // arm and a recipe for each, with totals that differ from arm to arm.
    static const char* const names[] = { "Regular", "Diesel", "Premium", "Kerosene", "Biodiesel", "Ethanol" };
    for (int a = 1; a <= kArms; ++a) {
        Arm arm;
        if (addresses.contains(a)) {
            for (int p = 0; p < 6; ++p) {
                // Example: product 1 on arm 2 has IV 210000, GV 209960, GST 209880, GSV 209910 and
                // Mass floor(176400) = 176400.
                const double iv = 100000.0 * a + 10000.0 * (p + 1);
                arm.products.append({ names[p], { iv, iv - 40, iv - 120, iv - 90, std::floor(iv * 0.84) } });
            }
            // Only served arms get an additive, in arm order, with a volume that grows with the
            // arm number: 1000 on arm 2.
            m_additives.append({ a, 500.0 * a });
        }
        // An arm that does not answer still gets an empty entry, so index a - 1 always stays arm
        // a.
        m_arms.append(arm);
    }
    // Every recipe has totals, for a stored configuration's recipes; those on no arm
    // are not offered by the recipe queries.
    for (int r = 1; r <= kRecipes; ++r) {
        Recipe recipe;
        // A recipe is tied to arm r only when r is an arm that answers; otherwise it is tied to 0,
        // which takeFlow never matches because it counts arms from 1.
        recipe.arm = r <= kArms && addresses.contains(r) ? r : 0;
        recipe.name = "Recipe " + QByteArray::number(r);
        const double iv = 100000.0 * r + 10000.0;
        recipe.totals = { iv, iv - 40, iv - 120, iv - 90, std::floor(iv * 0.84) };
        m_recipes[r] = recipe;
    }
}

bool SimTotals::load(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Totals are a few kilobytes; anything far larger is no totals file.
    const QByteArray json = file.read(1 << 20);
    if (!loadJson(json, error)) {
        error = QStringLiteral("%1: %2").arg(path, error);
        return false;
    }
    return true;
}

bool SimTotals::loadJson(const QByteArray& json, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // A parse error gives Qt's own message; valid JSON that is not an object, such as an array,
    // gives "not a JSON object".
    if (!doc.isObject()) {
        error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                             : QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonObject root = doc.object();
    QList<Arm> arms;
    // A missing "arms" key, or one that is not an array, reads as empty and gives zero arms;
    // additives and recipes are read the same way.
    const QJsonArray armList = root.value(QLatin1String("arms")).toArray();
    if (armList.size() > kArms) {
        error = QStringLiteral("more than %1 arms").arg(kArms);
        return false;
    }
    for (qsizetype i = 0; i < armList.size(); ++i) {
        const QJsonObject o = armList.at(i).toObject();
        const QJsonArray products = o.value(QLatin1String("products")).toArray();
        if (products.size() > 9) {
            error = QStringLiteral("arm %1: more than 9 products").arg(i + 1);
            return false;
        }
        Arm arm;
        for (qsizetype p = 0; p < products.size(); ++p) {
            const QJsonObject po = products.at(p).toObject();
            Product product;
            product.name = po.value(QLatin1String("name")).toString().toLatin1();
            if (!readKinds(po, product.totals, QStringLiteral("arm %1 product %2").arg(i + 1).arg(p + 1), error))
                return false;
            arm.products.append(product);
        }
        // The type defaults to 0 for an arm with exactly one product and to 1 otherwise, zero
        // products included.
        arm.type = o.value(QLatin1String("type")).toInt(arm.products.size() == 1 ? 0 : 1);
        if (arm.type < 0 || arm.type > 9) {
            error = QStringLiteral("arm %1: type is not a digit").arg(i + 1);
            return false;
        }
        arms.append(arm);
    }
    QList<Additive> additives;
    const QJsonArray additiveList = root.value(QLatin1String("additives")).toArray();
    if (additiveList.size() > kAdditives) {
        error = QStringLiteral("more than %1 additives").arg(kAdditives);
        return false;
    }
    for (qsizetype d = 0; d < additiveList.size(); ++d) {
        const QJsonObject o = additiveList.at(d).toObject();
        Additive additive;
        additive.arm = o.value(QLatin1String("arm")).toInt(1);
        additive.volume = o.value(QLatin1String("volume")).toDouble(0);
        if (additive.arm < 1 || additive.arm > kArms || additive.volume < 0 || additive.volume > kMaxTotal) {
            error = QStringLiteral("additive %1: arm from 1 to 6 and volume from 0 to 9999999").arg(d + 1);
            return false;
        }
        additives.append(additive);
    }
    std::map<int, Recipe> recipes;
    for (const QJsonValue v : root.value(QLatin1String("recipes")).toArray()) {
        const QJsonObject o = v.toObject();
        // Recipes are keyed by number, so a later entry replaces an earlier one with the same
        // number. A missing number reads as 0 and is refused.
        const int number = o.value(QLatin1String("number")).toInt(0);
        Recipe recipe;
        recipe.arm = o.value(QLatin1String("arm")).toInt(0);
        recipe.name = o.value(QLatin1String("name")).toString().toLatin1();
        if (number < 1 || number > kRecipes || recipe.arm < 0 || recipe.arm > 9) {
            error = QStringLiteral("recipe %1: number from 1 to 50 and arm from 0 to 9").arg(number);
            return false;
        }
        if (!readKinds(o, recipe.totals, QStringLiteral("recipe %1").arg(number), error))
            return false;
        recipes[number] = recipe;
    }
    m_arms = arms;
    m_additives = additives;
    m_recipes = recipes;
    return true;
}

bool SimTotals::parseRefusal(const QString& text, Refusal& out, QString& error)
{
    // The last '=' splits off the code, so the command itself may contain '='. A colon counts as
    // the address separator only when it comes before that '='.
    const qsizetype eq = text.lastIndexOf(QLatin1Char('='));
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool ok = eq > 0;
    Refusal r;
    if (ok) {
        r.code = text.mid(eq + 1).toInt(&ok);
        ok = ok && r.code >= 0 && r.code <= 99;
    }
    // Trace of "2:VT G P1=5": eq is 9, code 5, colon 1, address 2, and the command is "VT G P1".
    // Without such a colon the address keeps the Refusal default.
    if (ok && colon >= 0 && colon < eq) {
        r.address = text.left(colon).toInt(&ok);
        ok = ok && r.address >= 1 && r.address <= 99;
    }
    if (ok) {
        r.command = text.mid(colon < eq ? colon + 1 : 0, eq - (colon < eq ? colon + 1 : 0)).toLatin1();
        ok = r.command.startsWith("VT ");
    }
    if (!ok) {
        error = QStringLiteral("--refuse-vt: \"%1\" is not [ADDRESS:]VT ...=CODE").arg(text);
        return false;
    }
    out = r;
    return true;
}

QByteArray SimTotals::cell(double value)
{
    // Example: 1234.9 gives "0001234", and a negative value gives "0000000".
    return QByteArray::number(qint64(std::floor(qBound(0.0, value, kMaxTotal)))).rightJustified(7, '0');
}

void SimTotals::takeFlow()
{
    // Without a load cycle the totals never grow.
    if (!m_loadCycle)
        return;
    for (int a = 1; a <= kArms; ++a) {
        if (!m_addresses.contains(a))
            continue;
        QByteArray rt, tn;
        if (!m_loadCycle->handle(a, "RT", rt) || !m_loadCycle->handle(a, "TN", tn))
            continue;
        // Both answers are read from offset 3 onward.
        const double volume = rt.mid(3).toDouble();
        const int transaction = tn.mid(3).toInt();
        Seen& seen = m_seen[a];
        // A new transaction starts from nothing: all it shows has flowed since.
        const double flowed = transaction == seen.transaction ? volume - seen.volume : volume;
        seen = { transaction, volume };
        if (flowed <= 0)
            continue;
        Arm& arm = m_arms[a - 1];
        if (!arm.products.isEmpty()) {
            // Only the arm's first product takes the flow. Mass gets 0.84 of it and every other
            // kind gets all of it.
            Kinds& t = arm.products.first().totals;
            for (int k = 0; k < kKinds; ++k)
                t[size_t(k)] += flowed * (k == 4 ? 0.84 : 1.0);
        }
        // The map is ordered by number, so only the lowest-numbered recipe on this arm takes the
        // flow.
        for (auto& [number, recipe] : m_recipes) {
            if (recipe.arm == a) {
                for (int k = 0; k < kKinds; ++k)
                    recipe.totals[size_t(k)] += flowed * (k == 4 ? 0.84 : 1.0);
                break;
            }
        }
    }
}

bool SimTotals::config(int address, int directory, int number, int code, const QByteArray& echo, QByteArray& answer)
{
    using P = SimGrammar::NumberedParam;
    if (directory == P::Config) {
        QByteArray value;
        if (code == 1) {
            value = QByteArray::number(m_arms.size());
        } else if (code >= 2 && code < 2 + 2 * kArms) {
            // Codes come in pairs per arm from 2, even for the type and odd for the product count.
            // Example: code 5 is arm index 1 and odd, so it gives the second arm's product count;
            // an arm past the loaded ones answers 0.
            const int arm = (code - 2) / 2;
            if (arm >= m_arms.size())
                value = "0";
            else if (code % 2 == 0)
                value = QByteArray::number(m_arms.at(arm).type);
            else
                value = QByteArray::number(m_arms.at(arm).products.size());
        } else if (code == 20) {
            value = QByteArray::number(m_additives.size());
        } else {
            // Other configuration codes are left to later handlers.
            return false;
        }
        answer = SimGrammar::answer(echo, value);
        return true;
    }
    if (directory == P::Product && code == 101) {
        const int arm = address - 1;
        // An arm that is not loaded, or a number past its products, is out of range.
        if (arm < 0 || arm >= m_arms.size() || number > m_arms.at(arm).products.size())
            answer = SimGrammar::rejection(kOutOfRange);
        else
            answer = SimGrammar::answer(echo, m_arms.at(arm).products.at(number - 1).name);
        return true;
    }
    // Recipe numbers beyond kRecipes fall through to later handlers. A number with no entry
    // answers arm 0 and an empty name.
    if (directory == P::Recipe && (code == 1 || code == 2) && number <= kRecipes) {
        const auto it = m_recipes.find(number);
        if (code == 1)
            answer = SimGrammar::answer(echo, QByteArray::number(it == m_recipes.end() ? 0 : it->second.arm));
        else
            answer = SimGrammar::answer(echo, it == m_recipes.end() ? QByteArray() : it->second.name);
        return true;
    }
    return false;
}

bool SimTotals::total(int address, const QByteArray& command, QByteArray& answer)
{
    const SimGrammar::Command c = SimGrammar::split(command);
    // Flow is gathered at each query, so a total is as current as the load cycle at the moment it
    // is asked for.
    takeFlow();
    if (c.args.size() == 1 && c.args.at(0).size() == 3 && c.args.at(0).startsWith('A')) {
        const int d = SimGrammar::wholeNumber(c.args.at(0).mid(1), 2);
        if (d < 1 || d > m_additives.size())
            answer = SimGrammar::rejection(kOutOfRange);
        else if (m_additives.at(d - 1).arm != address)
            answer = SimGrammar::rejection(kNotInstalled);
        else
            answer = SimGrammar::answer(command, cell(m_additives.at(d - 1).volume));
        return true;
    }
    const int kind = kindOf(c.args.value(0));
    if (c.args.size() != 2 || kind < 0)
        return false;
    const QByteArray& subject = c.args.at(1);
    const Kinds* totals = nullptr;
    // "P" with one digit is a product on the asking arm; anything else is read as a two-digit
    // recipe number. Example: "VT G P2" at address 1 gives the GV of arm 1's second product.
    if (subject.size() == 2 && subject.at(0) == 'P') {
        const int p = SimGrammar::wholeNumber(subject.mid(1), 1);
        const int arm = address - 1;
        if (p >= 1 && arm >= 0 && arm < m_arms.size() && p <= m_arms.at(arm).products.size())
            totals = &m_arms.at(arm).products.at(p - 1).totals;
    } else {
        const auto it = m_recipes.find(SimGrammar::wholeNumber(subject, 2));
        if (it != m_recipes.end())
            totals = &it->second.totals;
    }
    answer = totals ? SimGrammar::answer(command, cell((*totals)[size_t(kind)])) : SimGrammar::rejection(kOutOfRange);
    return true;
}

bool SimTotals::handle(int address, const QByteArray& command, QByteArray& answer)
{
    const bool vt = command.startsWith("VT ");
    if (!vt && !command.startsWith("PV "))
        return false;
    // A refusal matches only the exact command text, at its own address, or at any address when
    // its address is 0. The first match in the list wins.
    for (const Refusal& r : std::as_const(m_refusals)) {
        if (r.command == command && (r.address == 0 || r.address == address)) {
            answer = SimGrammar::rejection(r.code);
            return true;
        }
    }
    if (vt)
        return total(address, command, answer);
    SimGrammar::NumberedParam p;
    // A PV that carries a value is a change, and it is declined so that later handlers get it.
    if (SimGrammar::parseNumbered(command, p) != SimGrammar::Result::Ok || !p.value.isEmpty())
        return false;
    return config(address, p.directory, p.number, p.programCode, p.echo, answer);
}

std::unique_ptr<SimTotals> SimTotals::fromOptions(
    const SimOptions& options, SimCommandHandler* loadCycle, QString& error)
{
    // The built-in totals are made first and replaced when a totals path is given. Any failure
    // returns nullptr with error set.
    auto totals = std::make_unique<SimTotals>(options.addresses, loadCycle);
    if (!options.totalsPath.isEmpty() && !totals->load(options.totalsPath, error))
        return nullptr;
    for (const QString& text : options.totalsRefusals) {
        Refusal refusal;
        if (!parseRefusal(text, refusal, error))
            return nullptr;
        totals->addRefusal(refusal);
    }
    return totals;
}
