#include "sqleditor/core/worksheet/wsring.h"

void StatementRing::clear()
{
    for (QString& entry : m_entries)
        entry.clear();
    m_newest = 0;
    m_recalled = 0;
}

QString StatementRing::at(int position) const
{
    return position >= 1 && position <= size ? m_entries[position] : QString();
}

void StatementRing::set(int position, const QString& text)
{
    if (position >= 1 && position <= size)
        m_entries[position] = text;
}

void StatementRing::store(const QString& text)
{
    if (m_newest != 0 && m_entries[m_newest] == text)
        return;
    m_newest = m_newest == 0 || m_newest == size ? 1 : m_newest + 1;
    m_entries[m_newest] = text;
    m_recalled = m_newest;
}

std::optional<QString> StatementRing::previous()
{
    if (m_recalled == 0)
        return recall(m_newest != 0 ? m_newest : size - 1);
    return recall(m_recalled == 1 ? size : m_recalled - 1);
}

std::optional<QString> StatementRing::next()
{
    return recall(m_recalled == size ? 1 : m_recalled + 1);
}

std::optional<QString> StatementRing::recall(int position)
{
    if (m_entries[position].isEmpty())
        return std::nullopt;
    m_recalled = position;
    return m_entries[position];
}

HistoryLoad readHistory(const QList<HistoryRow>& rows, bool repairDone)
{
    HistoryLoad load;
    if (rows.isEmpty())
        return load;
    const QString head = rows.first().text;
    bool number = true;
    if (!head.isEmpty()) {
        QString digits = head.left(3);
        while (digits.endsWith(QLatin1Char(' ')))
            digits.chop(1);
        load.last = digits.toInt(&number);
    }
    if (!number || load.last < 0 || load.last > StatementRing::size) {
        load.last = 0;
        if (!repairDone) {
            QString before;
            for (int i = 1; i < rows.size(); ++i) {
                if (rows.at(i).text.isEmpty()) {
                    load.repair = before;
                    return load;
                }
                before = QString::number(rows.at(i).slot);
            }
            // Every slot holds a statement: the last one counts as the newest.
            load.repair = before;
            return load;
        }
    }
    for (int i = 1; i < rows.size(); ++i) {
        const HistoryRow& row = rows.at(i);
        if (row.slot <= load.last) {
            load.positions.insert(StatementRing::size - load.last + row.slot, row.text);
        } else {
            if (row.text.isEmpty())
                break;
            load.positions.insert(row.slot - load.last, row.text);
        }
    }
    return load;
}

namespace histsql {

QString load()
{
    return QStringLiteral("select * from mivo_util.mivo_hist\n"
                          "where hist_user=:lastnik order by hist_zpst");
}

QString repair()
{
    return QStringLiteral("update mivo_util.mivo_hist set hist_ukaz=:zadnji\n"
                          "where hist_user=:lastnik and hist_zpst=0");
}

QString save()
{
    return QStringLiteral(
        "declare\n"
        "  cursor c_zadnji is select hist_ukaz from mivo_util.mivo_hist\n"
        "    where hist_user=user and hist_zpst=0 for update;\n"
        "  v_zadnji varchar2(100);\n"
        "  v_n integer;\n"
        "begin\n"
        "  open c_zadnji;\n"
        "  fetch c_zadnji into v_zadnji;\n"
        "  if c_zadnji%notfound then\n"
        "    close c_zadnji;\n"
        "    insert into mivo_util.mivo_hist values (0,'0',user);\n"
        "    for i in 1..100 loop\n"
        "      insert into mivo_util.mivo_hist values (i,'',user);\n"
        "    end loop;\n"
        "    open c_zadnji;\n"
        "    fetch c_zadnji into v_zadnji;\n"
        "  end if;\n"
        "  begin\n"
        "    v_n := nvl(to_number(rtrim(substr(v_zadnji,1,3))),0);\n"
        "  exception when others then v_n := 0;\n"
        "  end;\n"
        "  if v_n >= 100 or v_n < 0 then v_n := 1; else v_n := v_n + 1; end if;\n"
        "  update mivo_util.mivo_hist set hist_ukaz=to_char(v_n) where current of c_zadnji;\n"
        "  close c_zadnji;\n"
        "  update mivo_util.mivo_hist set hist_ukaz=:niz where hist_user=user and hist_zpst=v_n;\n"
        "  commit;\n"
        "end;");
}

QString list()
{
    return QStringLiteral(
        "select decode(instr(hist_ukaz,chr(10)),0,hist_ukaz,substr(hist_ukaz,1,instr(hist_ukaz,chr(10))-1)||'  ...') SQL,\n"
        "        hist_ukaz,hist_zpst\n"
        " from mivo_util.mivo_hist\n"
        "    where hist_user=:lastnik and length(hist_ukaz)>5\n"
        " order by hist_zpst");
}

QString update()
{
    return QStringLiteral("update mivo_util.mivo_hist set hist_ukaz=:ukaz\n"
                          "  where hist_user=:lastnik and hist_zpst=:zapst");
}

QString remove()
{
    return QStringLiteral(
        "declare\n"
        "  v_t integer := :zapUkaz;\n"
        "  v_l integer;\n"
        "  v_s integer;\n"
        "begin\n"
        "  select nvl(to_number(rtrim(substr(hist_ukaz,1,3))),0) into v_l from mivo_util.mivo_hist\n"
        "    where hist_user=:lastnik and hist_zpst=0 for update;\n"
        "  if v_l between 1 and 100 and v_t between 1 and 100 then\n"
        "    for i in 1..100 loop\n"
        "      exit when v_t = v_l;\n"
        "      if v_t = 100 then v_s := 1; else v_s := v_t + 1; end if;\n"
        "      update mivo_util.mivo_hist set hist_ukaz=(select hist_ukaz from mivo_util.mivo_hist\n"
        "          where hist_user=:lastnik and hist_zpst=v_s)\n"
        "        where hist_user=:lastnik and hist_zpst=v_t;\n"
        "      v_t := v_s;\n"
        "    end loop;\n"
        "    update mivo_util.mivo_hist set hist_ukaz='' where hist_user=:lastnik and hist_zpst=v_l;\n"
        "    update mivo_util.mivo_hist set hist_ukaz=to_char(v_l-1) where hist_user=:lastnik and hist_zpst=0;\n"
        "  end if;\n"
        "end;");
}

} // namespace histsql
