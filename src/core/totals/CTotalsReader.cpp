/*
 * Reads the controller's totals into three tables, one query at a time through the protocol,
 * taking values from fixed positions of each answer. read() first counts products on every arm at
 * the default address to size the progress range. It then runs readProducts, readAdditives and
 * readRecipes in that order, and each switches the protocol address to the arm it needs. A section
 * stops the chain by setting m_outcome and returning false, and read() then restores the default
 * address and posts the outcome's status text.
 */
#include "core/totals/CTotalsReader.h"

#include "core/app/CUserInterface.h"
#include "core/link/ComStream.h"
#include "core/link/HostCommand.h"
#include "core/link/TarnProtocol.h"

#include <cstdlib>

const QStringList& CTotalsReader::kindTitles()
{
    static const QStringList titles = { QStringLiteral("IV"), QStringLiteral("GV"), QStringLiteral("GST"),
        QStringLiteral("GSV"), QStringLiteral("Mass") };
    return titles;
}

// armCount is clamped to 1..kArms, so 0 becomes 1 and 9 becomes 6. The default address is arm 1's
// when it has one, otherwise the address the protocol holds at construction.
CTotalsReader::CTotalsReader(TarnProtocol& protocol, const std::array<int, kArms>& armAddress, int armCount)
    : m_protocol(protocol)
    , m_armAddress(armAddress)
    , m_armCount(qBound(1, armCount, int(kArms)))
    , m_defaultAddress(armAddress[0] > 0 ? armAddress[0] : protocol.address())
{
}

std::optional<QByteArray> CTotalsReader::exchange(const QByteArray& command)
{
    ++m_exchanges;
    QByteArray answer;
    // Only an answer that repeats every word of the command is taken as its answer.
    const int status = m_protocol.exchange(HostCommand::query(command), answer);
    m_lastStatus = status;
    if (status == ComStream::StatusOk)
        return answer;
    // A refusal becomes answer text rather than a failure, so callers go on: rejection code 7
    // gives nine blanks then "NO07", whose last kCellWidth characters "   NO07" become the cell
    // and parse as 0.
    if (status == ComStream::Rejected)
        return QByteArray(9, ' ') + "NO" + QByteArray::number(m_protocol.lastRejection()).rightJustified(2, '0');
    m_protocol.reportError();
    return std::nullopt;
}

int CTotalsReader::intValue(const QByteArray& text) { return std::atoi(text.constData()); }

// strtod skips leading blanks and yields 0 when no number follows, so a blank or refused cell
// counts as a zero total.
double CTotalsReader::cellValue(const QString& cell) { return std::strtod(cell.toLatin1().constData(), nullptr); }

QString CTotalsReader::cellOf(const QByteArray& answer) { return QString::fromLocal8Bit(answer.right(kCellWidth)); }

std::optional<int> CTotalsReader::productCount(int arm)
{
    const auto arms = exchange("PV CF 001");
    if (!arms)
        return std::nullopt;
    const int armsHere = intValue(from(*arms, 10));
    if (arm >= armsHere)
        return 0;
    int count = 0;
    // Arm -1 walks arms 0 to min(armsHere, kArms) - 1, and any other arm walks only itself. Each
    // arm a is asked two queries numbered 2a+2 and 2a+3 in three digits, so arm 2 uses 006 and
    // 007.
    const int first = arm < 0 ? 0 : arm;
    const int last = arm < 0 ? qMin(armsHere, int(kArms)) - 1 : arm;
    for (int a = first; a <= last; ++a) {
        const auto kind = exchange(QByteArray("PV CF ") + QByteArray::number(2 * a + 2).rightJustified(3, '0'));
        if (!kind)
            return std::nullopt;
        const QByteArray value = from(*kind, 10);
        // An answer starting with '0' counts as one product with no further query. Otherwise the
        // first character of the next answer is the count, and a non-digit adds nothing: "4" adds
        // 4, "X" adds 0.
        if (!value.startsWith('0')) {
            const auto products = exchange(QByteArray("PV CF ") + QByteArray::number(2 * a + 3).rightJustified(3, '0'));
            if (!products)
                return std::nullopt;
            const QByteArray n = from(*products, 10);
            count += !n.isEmpty() && n.at(0) >= '0' && n.at(0) <= '9' ? n.at(0) - '0' : 0;
        } else {
            count += 1;
        }
    }
    return count;
}

void CTotalsReader::setStatus(const QString& text)
{
    m_statusText = text;
    if (m_status)
        m_status(text);
    else
        CUserInterface::current().setStatusText(text);
}

void CTotalsReader::changed()
{
    if (m_changed)
        m_changed();
}

bool CTotalsReader::step(int count)
{
    // step(0) moves nothing but still pumps events, so a cancel is noticed; m_progress must be
    // set, which read() does before any section runs.
    if (count > 0)
        m_progress->offsetPos(count);
    if (!m_progress->pump() || m_progress->cancelled()) {
        m_outcome = Outcome::Cancelled;
        return false;
    }
    return true;
}

bool CTotalsReader::readKinds(const QByteArray& subject, QStringList& row, double* sums)
{
    for (int k = 0; k < kKinds; ++k) {
        const auto answer = exchange(QByteArray("VT ") + kKindLetters[size_t(k)] + ' ' + subject);
        if (!answer) {
            m_outcome = Outcome::CommError;
            return false;
        }
        const QString cell = cellOf(*answer);
        const double value = cellValue(cell);
        row << cell;
        if (sums)
            sums[k] += value;
        if (value == 0) {
            // A zero (or refused) first total fills the rest of the row unasked.
            for (int rest = k + 1; rest < kKinds; ++rest)
                row << cell;
            // Stepping the remaining kinds at once keeps every row at kKinds steps: a zero at k =
            // 1 steps 4 here, after one step for k = 0.
            return step(kKinds - k);
        }
        if (!step(1))
            return false;
    }
    return true;
}

bool CTotalsReader::readProducts()
{
    setStatus(QStringLiteral("Reading totalizers...."));
    // Arms are read from last to first and each arm's block is inserted at the top, so the
    // finished table lists arm 1 first.
    for (int m = kArms; m >= 1; --m) {
        const int arm = m - 1;
        const auto n = productCount(arm);
        if (!n) {
            m_outcome = Outcome::CommError;
            return false;
        }
        if (*n <= 0 || m_armAddress[size_t(arm)] <= 0)
            continue;
        m_protocol.setAddress(m_armAddress[size_t(arm)]);
        setStatus(QStringLiteral("Reading product totalizers...."));
        double sums[kKinds] = {};
        QList<QStringList> rows;
        // Rows of this arm go to the top of the list as they come, below the arm's heading later.
        for (int p = 1; p <= *n; ++p) {
            const auto label = exchange("PV P" + QByteArray::number(p) + " 101");
            if (!label) {
                m_outcome = Outcome::CommError;
                return false;
            }
            // The blank after the echoed code separates it from the name.
            m_tables.products.insert(p - 1, { QString::fromLocal8Bit(from(*label, 10)) });
            changed();
            QStringList& row = m_tables.products[p - 1];
            const bool ok = readKinds("P" + QByteArray::number(p), row, sums);
            changed();
            if (!ok)
                return false;
        }
        const auto kind = exchange("PV CF 002");
        if (!kind) {
            m_outcome = Outcome::CommError;
            return false;
        }
        // The separator and the arm total go right after the arm's n product rows. They are added
        // only with more than one product and when this answer, read from position 9, is not 6.
        // Totals print rounded, 1234.6 as "1235".
        if (intValue(from(*kind, 9)) != 6 && *n > 1) {
            QStringList separator { QStringLiteral("--------") };
            QStringList total { QStringLiteral("Arm %1 Total:").arg(m) };
            for (int k = 0; k < kKinds; ++k) {
                separator << QStringLiteral("--------");
                total << QString::asprintf("%0.0f", sums[k]);
            }
            m_tables.products.insert(*n, separator);
            m_tables.products.insert(*n + 1, total);
        }
        // The heading goes above the products. Arms after the first also get a blank row above
        // their heading, which lands between arms because arm 1 is inserted last.
        m_tables.products.insert(0, { QStringLiteral("Arm %1 - ").arg(m) });
        if (m > 1)
            m_tables.products.insert(0, { QStringLiteral("   ") });
        changed();
    }
    return true;
}

bool CTotalsReader::readAdditives()
{
    setStatus(QStringLiteral("Reading additive totalizers...."));
    const auto count = exchange("PV CF 020");
    if (!count) {
        m_outcome = Outcome::CommError;
        return false;
    }
    // The count is clamped to 0..kAdditives and the absent additives are stepped at once, so this
    // section always spans kAdditives steps: with 3 additives it steps 21 here and 1 for each.
    const int a = qBound(0, intValue(from(*count, 9)), int(kAdditives));
    if (!step(kAdditives - a))
        return false;
    for (int d = 1; d <= a; ++d) {
        m_tables.additives.append({ QStringLiteral("Additive %1").arg(d) });
        changed();
        const QByteArray command = "VT A" + QByteArray::number(d).rightJustified(2, '0');
        m_protocol.setAddress(m_defaultAddress);
        auto answer = exchange(command);
        // The additive may sit on another arm: the next arms are asked in turn.
        for (int next = 1;
             answer && m_lastStatus == ComStream::Rejected && next < m_armCount && m_armAddress[size_t(next)] > 0;
             ++next) {
            // Only refusals move on, since a failed exchange ends the loop with nothing. Arm
            // indices run from 1 while below m_armCount, and the first arm without an address ends
            // the search.
            m_protocol.setAddress(m_armAddress[size_t(next)]);
            answer = exchange(command);
        }
        // Restored before the failure check, so every later query starts from the default address.
        m_protocol.setAddress(m_defaultAddress);
        if (!answer) {
            m_outcome = Outcome::CommError;
            return false;
        }
        m_tables.additives.last() << cellOf(*answer);
        changed();
        if (!step(1))
            return false;
    }
    return true;
}

bool CTotalsReader::readRecipes()
{
    setStatus(QStringLiteral("Reading recipe totalizers...."));
    for (int r = 1; r <= kRecipes; ++r) {
        const QByteArray number = QByteArray::number(r).rightJustified(2, '0');
        const auto armAnswer = exchange("PV " + number + " 001");
        if (!armAnswer) {
            m_outcome = Outcome::CommError;
            return false;
        }
        const int a = intValue(from(*armAnswer, 9));
        // A recipe whose arm is outside 1..kArms or has no address adds no row but still steps
        // kKinds, matching the recipe share planned in read().
        if (a < 1 || a > kArms || m_armAddress[size_t(a - 1)] <= 0) {
            if (!step(kKinds))
                return false;
            continue;
        }
        m_protocol.setAddress(m_armAddress[size_t(a - 1)]);
        const auto name = exchange("PV " + number + " 002");
        if (!name) {
            m_outcome = Outcome::CommError;
            return false;
        }
        m_tables.recipes.append({ QString::fromLocal8Bit(from(*name, 10)) });
        changed();
        const bool ok = readKinds(number, m_tables.recipes.last(), nullptr);
        changed();
        if (!ok)
            return false;
    }
    return true;
}

CTotalsReader::Outcome CTotalsReader::read()
{
    m_tables.clear();
    m_outcome = Outcome::Done;
    m_exchanges = 0;
    std::unique_ptr<CProgress> progress = CUserInterface::current().beginProgress(QStringLiteral("Reading Totals"));
    m_progress = progress.get();
    m_protocol.setAddress(m_defaultAddress);
    const auto all = productCount(-1);
    bool ok = all.has_value();
    if (!ok)
        m_outcome = Outcome::CommError;
    if (ok) {
        // One step per kind for each product, one per additive slot and kKinds per recipe slot: 4
        // products give 20 + 24 + 250 = 294.
        m_progress->setRange(0, *all * kKinds + kAdditives + kRecipes * kKinds);
        m_progress->setPos(0);
        // The first section that returns false ends the read, keeping the rows read so far and the
        // outcome that section set.
        ok = readProducts() && readAdditives() && readRecipes();
    }
    m_protocol.setAddress(m_defaultAddress);
    m_progress = nullptr;
    progress.reset();
    switch (m_outcome) {
    case Outcome::Done:
        setStatus(doneText());
        break;
    case Outcome::Cancelled:
        setStatus(cancelledText());
        break;
    case Outcome::CommError:
        setStatus(commErrorText());
        break;
    }
    return m_outcome;
}
