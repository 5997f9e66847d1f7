#pragma once

/// @brief Edits of "!"-separated tables by column name, for tests that make a second revision of
/// a layout: the header line ("A!...") names the columns, every data row keeps its fields and
/// its CR LF.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace parvix::test {

class TableText {
public:
    explicit TableText(std::string_view bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            std::size_t end = bytes.find("\r\n", at);
            if (end == std::string_view::npos)
                end = bytes.size();
            const std::string_view line = bytes.substr(at, end - at);
            at = end + 2;
            if (line.rfind("A!", 0) == 0 && mHeader.empty())
                mHeader = split(line);
            else
                mRows.push_back(split(line));
        }
    }

    /// The column's position; throws when the header has no such column.
    std::size_t column(std::string_view name) const {
        for (std::size_t i = 0; i < mHeader.size(); ++i)
            if (mHeader[i] == name)
                return i;
        throw std::invalid_argument("no column " + std::string(name));
    }
    bool hasColumn(std::string_view name) const {
        for (const std::string& h : mHeader)
            if (h == name)
                return true;
        return false;
    }

    /// One data row's fields, read and written by column name.
    class Row {
    public:
        Row(const TableText& t, std::vector<std::string>& f) : mTable(&t), mFields(&f) {}
        std::string& operator[](std::string_view name) const {
            return mFields->at(mTable->column(name));
        }
        std::vector<std::string>& fields() const { return *mFields; }

    private:
        const TableText* mTable;
        std::vector<std::string>* mFields;
    };

    /// Calls `edit` for every data row; returns how many rows there were.
    std::size_t forEachRow(const std::function<void(Row)>& edit) {
        for (auto& r : mRows)
            edit(Row(*this, r));
        return mRows.size();
    }
    /// The first data row `match` accepts; throws when there is none.
    Row find(const std::function<bool(Row)>& match) {
        for (auto& r : mRows)
            if (match(Row(*this, r)))
                return Row(*this, r);
        throw std::invalid_argument("no such row");
    }
    /// Drops every data row `match` accepts; returns how many went.
    std::size_t removeRows(const std::function<bool(Row)>& match) {
        const std::size_t before = mRows.size();
        std::erase_if(mRows, [&](std::vector<std::string>& r) { return match(Row(*this, r)); });
        return before - mRows.size();
    }
    /// Appends a copy of a row and returns the copy (rows found before may move).
    Row append(const Row& like) {
        mRows.push_back(like.fields());
        return Row(*this, mRows.back());
    }

    std::string bytes() const {
        std::string out = join(mHeader);
        for (const auto& r : mRows)
            out += join(r);
        return out;
    }

private:
    static std::vector<std::string> split(std::string_view line) {
        std::vector<std::string> f;
        std::size_t at = 0;
        for (;;) {
            const std::size_t bang = line.find('!', at);
            if (bang == std::string_view::npos) {
                f.emplace_back(line.substr(at));
                return f;
            }
            f.emplace_back(line.substr(at, bang - at));
            at = bang + 1;
        }
    }
    static std::string join(const std::vector<std::string>& f) {
        std::string out;
        for (std::size_t i = 0; i < f.size(); ++i)
            out += (i ? "!" : "") + f[i];
        return out + "\r\n";
    }

    std::vector<std::string> mHeader;
    std::vector<std::vector<std::string>> mRows;
};

} // namespace parvix::test
