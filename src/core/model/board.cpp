/*
 * Implements the board model's storage. ComponentList keeps names, components and a fold-map index
 * in parallel vectors; it is sorted with duplicate checks while loading and switches once to fixed
 * positions. Board appends records to its stores and links each at the head of its list. The
 * per-layer net line index is cached and rebuilt when the line generation, store size or net count
 * changes. pinListsRunDownTheStore checks that the pin lists have the shape the builders make.
 */
#include "board.h"

#include "../errors.h"
#include "largepages.h"

#include <algorithm>
#include <numeric>

namespace parvix {

// --- ComponentList ---

Index ComponentList::find(std::string_view designator) const {
    return mIndex.find(designator);
}

Index ComponentList::add(std::string designator, TComPoint comp) {
    const auto pos = static_cast<Index>(mComps.size());
    // The new entry's position is the current size; emplace fails when the index already holds the
    // name.
    const bool inserted = mIndex.emplace(designator, pos).second;
    // Throwing before the push_backs leaves names and components in step.
    if (!inserted && mSorted)
        throw Error(QStringLiteral("Duplicate designator %1 in the component list")
                        .arg(toQString(designator)));
    mNames.push_back(std::move(designator));
    mComps.push_back(std::move(comp));
    return pos;
}

std::vector<Index> ComponentList::order() const {
    if (!mSorted) {
        // Unsorted, the positions are the order: 0..n-1.
        std::vector<Index> idx(mComps.size());
        std::iota(idx.begin(), idx.end(), 0);
        return idx;
    }
    // Designators are unique ignoring case, so the order is total.
    return foldedOrder(std::vector<std::string_view>(mNames.begin(), mNames.end()));
}

void ComponentList::makeUnsorted() {
    if (!mSorted)
        return;
    const std::vector<Index> idx = order();
    std::vector<std::string> names;
    std::vector<TComPoint> comps;
    std::vector<Index> moved(idx.size()); // new position by old position
    names.reserve(idx.size());
    comps.reserve(idx.size());
    // Example: added "U2", "C1", "R3" at 0, 1, 2; order is [1, 2, 0], so moved becomes [2, 0, 1]
    // and the vectors become C1, R3, U2.
    for (Index i : idx) {
        moved[static_cast<std::size_t>(i)] = static_cast<Index>(names.size());
        names.push_back(std::move(mNames[static_cast<std::size_t>(i)]));
        comps.push_back(std::move(mComps[static_cast<std::size_t>(i)]));
    }
    // The names stay as they are: only their positions change.
    mIndex.remap(moved);
    mNames = std::move(names);
    mComps = std::move(comps);
    mSorted = false;
}

void ComponentList::rename(Index i, std::string designator) {
    // at() throws on a bad index before the index map is touched.
    auto& current = mNames.at(static_cast<std::size_t>(i));
    // The old name is erased together with its position, then the new name points at the same
    // position.
    mIndex.erase(current, i);
    mIndex.emplace(designator, i);
    current = std::move(designator);
}

void ComponentList::clear() {
    mNames.clear();
    mComps.clear();
    mIndex.clear();
    // An empty list takes duplicate checks and sorted order again.
    mSorted = true;
}

// --- Board ---

Board::Board() {
    reset();
}

void Board::reset() {
    NetList.clear();
    NetIndex.clear();
    CompList.clear();
    PadStackList.clear();
    LayerNameList.clear();
    LayerList.clear();
    FreeLines = kNone;
    BoardOutline.clear();
    LayerCount = 2;
    // The sentinels let the first point seen set both the minimum and the maximum.
    BoardMin = {1e9f, 1e9f};
    BoardMax = {-1e9f, -1e9f};
    OutlineMin = {1e9f, 1e9f};
    OutlineMax = {-1e9f, -1e9f};
    ValuesHidden = false;
    NeutralFileRead = false;
    LayerPanel.clear();
    WiringMatched = false;
    Loading = false;
    NeuFileName.clear();
    NeuContainerPath.clear();
    BomFileName.clear();
    BomContainerPath.clear();
    // Bumping the generation invalidates the cached net line index even when the new board's sizes
    // match the old.
    ++mLineGeneration;
    mNetLineIndex = NetLineIndex{};
    // Give the memory back: a big board's stores run to hundreds of megabytes.
    std::vector<TPinPoint>().swap(PinStore);
    std::vector<TViaPoint>().swap(ViaStore);
    std::vector<TLinePoint>().swap(LineStore);
}

Index Board::addNet(std::string name) {
    const auto pos = static_cast<Index>(NetList.size());
    NetIndex.add(name, pos);
    NetList.push_back(TNetPoint{std::move(name)});
    return pos;
}

Index Board::addPin(TPinPoint&& pin) {
    const auto pos = static_cast<Index>(PinStore.size());
    // at() throws for a bad Net before the store changes.
    TNetPoint& net = NetList.at(static_cast<std::size_t>(pin.Net));
    // The new pin becomes the head, so a walk visits pins newest first.
    pin.Next = net.Pins;
    net.Pins = pos;
    PinStore.push_back(std::move(pin));
    return pos;
}

Index Board::addVia(TViaPoint via) {
    const auto pos = static_cast<Index>(ViaStore.size());
    TNetPoint& net = NetList.at(static_cast<std::size_t>(via.Net));
    via.Next = net.Vias;
    net.Vias = pos;
    ViaStore.push_back(via);
    return pos;
}

void Board::reserveLines(std::size_t count) {
    // Never shrinks; an equal or smaller request keeps the current block.
    if (count <= LineStore.capacity())
        return;
    LineStore.reserve(count);
    // Advised after reserve, which may have moved the block.
    adviseLargePages(LineStore.data(), LineStore.capacity() * sizeof(TLinePoint));
}

Index Board::addLine(Index& head, TLinePoint line) {
    ++mLineGeneration;
    const auto pos = static_cast<Index>(LineStore.size());
    // The line store of a big board is the biggest block of the model: grow it by a quarter,
    // not by doubling, so that a growth step does not need twice the memory it already holds.
    if (LineStore.size() == LineStore.capacity())
        reserveLines(LineStore.capacity() + std::max<std::size_t>(LineStore.capacity() / 4, 1024));
    line.Next = head;
    head = pos;
    LineStore.push_back(line);
    return pos;
}

const NetLineIndex& Board::netLineIndex() const {
    // The cached index stands only while the line generation, the store size and the net count all
    // match its build.
    if (mNetLineIndexGeneration == mLineGeneration && mNetLineIndexSize == LineStore.size() &&
        mNetLineIndex.NetRuns.size() == NetList.size() + 1)
        return mNetLineIndex;
    NetLineIndex index;
    index.NetRuns.reserve(NetList.size() + 1);
    std::vector<std::pair<Index, Index>> net; // (layer, element) of one net, in list order
    for (const TNetPoint& n : NetList) {
        index.NetRuns.push_back(static_cast<std::uint32_t>(index.Runs.size()));
        net.clear();
        for (auto it = lines(n.Lines).begin(); it != lines(n.Lines).end(); ++it)
            net.emplace_back(it->LayerIndex, it.index());
        // Stable sort by layer keeps list order within each layer's run.
        std::stable_sort(net.begin(), net.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < net.size(); ++i) {
            // Example: list order on layers 3, 1, 3 sorts to 1, 3, 3 and gives runs {1, 0..1} and
            // {3, 1..3}.
            if (i == 0 || net[i].first != net[i - 1].first)
                index.Runs.push_back(
                    {net[i].first, static_cast<std::uint32_t>(index.Elements.size()), 0});
            index.Elements.push_back(net[i].second);
            index.Runs.back().End = static_cast<std::uint32_t>(index.Elements.size());
        }
    }
    // The closing entry lets net n's runs end at NetRuns[n + 1] for the last net too.
    index.NetRuns.push_back(static_cast<std::uint32_t>(index.Runs.size()));
    mNetLineIndex = std::move(index);
    mNetLineIndexGeneration = mLineGeneration;
    mNetLineIndexSize = LineStore.size();
    return mNetLineIndex;
}

Index Board::countLines(Index head) const {
    Index n = 0;
    // Counts by following Next from the head until kNone.
    for (Index i = head; i != kNone; i = LineStore[static_cast<std::size_t>(i)].Next)
        ++n;
    return n;
}

bool pinListsRunDownTheStore(const Board& board) {
    // last[n] is the latest pin of net n seen so far in store order.
    std::vector<Index> last(board.NetList.size(), kNone);
    for (std::size_t i = 0; i < board.PinStore.size(); ++i) {
        const TPinPoint& p = board.PinStore[i];
        // Each pin must point back to the previous pin of its net; e.g. pins 0 and 2 of one net
        // need pin 2's Next to be 0.
        if (p.Net < 0 || static_cast<std::size_t>(p.Net) >= last.size() ||
            p.Next != last[static_cast<std::size_t>(p.Net)])
            return false;
        last[static_cast<std::size_t>(p.Net)] = static_cast<Index>(i);
    }
    for (std::size_t n = 0; n < last.size(); ++n)
        if (board.NetList[n].Pins != last[n])
            return false;
    return true;
}

} // namespace parvix
