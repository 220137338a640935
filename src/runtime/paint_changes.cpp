/*
 * Compares two paint lists and yields the canvas areas to draw again. Both lists are indexed by
 * element, then elements are paired by pointer, and the bounds of those that appeared, vanished,
 * changed, or moved in order or to another clip or layer are collected. The areas are then clipped
 * and joined until they are few enough. The indexes and the result are members reused by each
 * call, so the returned reference shows the latest comparison only.
 */
#include "runtime/paint_changes.h"

#include <algorithm>

namespace quorane {
namespace {

using Op = PaintCommand::Op;

std::uint64_t areaOf(const PaintRect& r) {
    // Negative sides count as 0, and widening before the multiplication keeps large products from
    // overflowing int.
    return std::uint64_t(std::max(0, r.w)) * std::uint64_t(std::max(0, r.h));
}

bool isPush(Op op) {
    return op == Op::PushClip || op == Op::PushLayer;
}
bool isPop(Op op) {
    return op == Op::PopClip || op == Op::PopLayer;
}

// What a command draws, apart from its place in the list (its element's index, the end of its clip or
// layer, the first of its particles).
bool sameDrawing(const PaintList& a, const PaintCommand& x, const PaintList& b, const PaintCommand& y) {
    if (x.op != y.op || !(x.bounds == y.bounds)) return false;
    switch (x.op) {
        case Op::Panel:
            return x.panel() == y.panel();
        case Op::Picture:
            return x.picture() == y.picture();
        case Op::Text:
            return x.text() == y.text();
        case Op::Particles: {
            const PaintParticles& p = x.particles();
            const PaintParticles& q = y.particles();
            // The counts must be equal before std::equal runs, as it reads that many particles
            // from the second list without a bound. `first` is left out of the comparison because
            // the same particles may start elsewhere in the other list.
            if (p.circles != q.circles || p.count != q.count) return false;
            return std::equal(a.particles.begin() + std::ptrdiff_t(p.first),
                              a.particles.begin() + std::ptrdiff_t(p.first + p.count),
                              b.particles.begin() + std::ptrdiff_t(q.first));
        }
        case Op::PushClip:
            return x.clip().rect == y.clip().rect;
        case Op::PushLayer:
            return x.layer().bounds == y.layer().bounds && x.layer().alpha == y.layer().alpha;
        case Op::PopClip:
        case Op::PopLayer:
            return true;
    }
    return false;
}

}  // namespace

void PaintChanges::Index::build(const PaintList& list) {
    const std::size_t n = list.elements.size();
    // A counting sort: counts go one slot further on, and the running sum turns them into starts.
    // Elements with 2, 0 and 3 commands give offsets 0, 2, 2, 5, so element k owns
    // order[offsets[k]] up to offsets[k + 1]. Commands whose element index is out of range are
    // left out.
    offsets.assign(n + 1, 0);
    for (const PaintCommand& c : list.commands)
        if (c.element < n) ++offsets[c.element + 1];
    for (std::size_t k = 0; k < n; ++k) offsets[k + 1] += offsets[k];
    order.resize(offsets[n]);
    // Write positions that advance separately, leaving the offsets intact. Visiting commands in
    // ascending order keeps each element's slice in drawing order, which sameCommands relies on
    // when it compares pairwise.
    std::vector<std::uint32_t> fill(offsets.begin(), offsets.end() - 1);
    for (std::uint32_t i = 0; i < list.commands.size(); ++i) {
        const std::uint32_t k = list.commands[i].element;
        if (k < n) order[fill[k]++] = i;
    }
    // The clip or layer open around each element where its commands begin.
    container.assign(n, nullptr);
    std::vector<const Element*> open;
    std::size_t next = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // `next` only moves forward, so all elements share one walk over the commands. This needs
        // firstCommand not to decrease from one element to the next.
        for (; next < list.elements[k].firstCommand && next < list.commands.size(); ++next) {
            const PaintCommand& c = list.commands[next];
            // The stack holds element pointers instead of indexes, so that containers can be
            // compared between two lists that number their elements differently.
            if (isPush(c.op))
                open.push_back(c.element < n ? list.elements[c.element].element : nullptr);
            else if (isPop(c.op) && !open.empty())
                open.pop_back();
        }
        container[k] = open.empty() ? nullptr : open.back();
    }
}

bool PaintChanges::sameCommands(const PaintList& before, std::uint32_t oldElement, const PaintList& now,
                                std::uint32_t newElement) const {
    const std::uint32_t a0 = before_.offsets[oldElement], a1 = before_.offsets[oldElement + 1];
    const std::uint32_t b0 = now_.offsets[newElement], b1 = now_.offsets[newElement + 1];
    if (a1 - a0 != b1 - b0) return false;
    for (std::uint32_t i = 0; i < a1 - a0; ++i)
        if (!sameDrawing(before, before.commands[before_.order[a0 + i]], now, now.commands[now_.order[b0 + i]]))
            return false;
    return true;
}

PaintRect PaintChanges::boundsOf(const PaintList& list, const Index& index, std::uint32_t element) const {
    PaintRect r;
    for (std::uint32_t i = index.offsets[element]; i < index.offsets[element + 1]; ++i)
        r = unite(r, list.commands[index.order[i]].bounds);
    return r;
}

const std::vector<PaintRect>& PaintChanges::between(const PaintList& before, const PaintList& now, std::size_t limit) {
    areas_.clear();
    // With another canvas or scale, old and new bounds cannot be compared, so the whole new canvas
    // is the single area.
    if (!(before.canvas == now.canvas) || before.scale != now.scale) {
        areas_.push_back(now.canvas);
        return areas_;
    }
    before_.build(before);
    now_.build(now);
    places_.clear();
    places_.reserve(before.elements.size());
    // The pointers serve as keys and are not followed here.
    for (std::uint32_t k = 0; k < before.elements.size(); ++k) places_.emplace(before.elements[k].element, k);
    matched_.assign(before.elements.size(), false);

    // An element drawn after one it was drawn before (in the old order) changed its place: it is drawn
    // again, so that wherever the two meet the new order shows.
    std::int64_t latest = -1;
    for (std::uint32_t k = 0; k < now.elements.size(); ++k) {
        const auto found = places_.find(now.elements[k].element);
        if (found == places_.end()) {
            areas_.push_back(boundsOf(now, now_, k));
            continue;
        }
        const std::uint32_t old = found->second;
        matched_[old] = true;
        // With old order A, B, C and new order B, C, A, `latest` is 2 when A (old index 0) comes
        // up, so only A counts as moved.
        const bool moved = std::int64_t(old) < latest;
        latest = std::max(latest, std::int64_t(old));
        // Equal commands can still look different inside another clip or layer, hence the
        // container test. Both bounds are added: the old one to clear what was there, the new one
        // to draw.
        if (moved || before_.container[old] != now_.container[k] || !sameCommands(before, old, now, k)) {
            areas_.push_back(boundsOf(before, before_, old));
            areas_.push_back(boundsOf(now, now_, k));
        }
    }
    for (std::uint32_t k = 0; k < before.elements.size(); ++k)
        if (!matched_[k]) areas_.push_back(boundsOf(before, before_, k));
    merge(areas_, now.canvas, limit);
    return areas_;
}

void PaintChanges::merge(std::vector<PaintRect>& areas, const PaintRect& canvas, std::size_t limit) {
    // Clipping comes first, so that parts outside the canvas do not add to the areas weighed
    // below.
    for (PaintRect& r : areas) intersect(r, canvas, r);
    std::erase_if(areas, [](const PaintRect& r) { return r.empty(); });
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size();) {
                const PaintRect u = unite(areas[i], areas[j]);
                // Joining may cost up to 256 units of extra area. Two 10 by 10 areas in a row with
                // a gap of 20 unite to 400, within 200 + 256, and are joined; with a gap of 30
                // they unite to 500 and stay apart.
                if (areaOf(u) <= areaOf(areas[i]) + areaOf(areas[j]) + 256) {
                    areas[i] = u;
                    areas.erase(areas.begin() + std::ptrdiff_t(j));
                    merged = true;
                    j = i + 1;  // the grown area may now meet one it passed
                } else {
                    ++j;
                }
            }
    }
    // A limit of 0 acts as 1, so there are always two areas to pair. Each round joins the pair
    // that wastes least and removes one area.
    while (areas.size() > std::max<std::size_t>(1, limit)) {
        std::size_t bi = 0, bj = 1;
        std::uint64_t best = ~0ull;
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                const PaintRect u = unite(areas[i], areas[j]);
                // Overlapping areas can sum to more than their union; the min makes the waste 0
                // then, where a plain unsigned subtraction would wrap to a huge value.
                const std::uint64_t waste = areaOf(u) - std::min(areaOf(u), areaOf(areas[i]) + areaOf(areas[j]));
                if (waste < best) best = waste, bi = i, bj = j;
            }
        areas[bi] = unite(areas[bi], areas[bj]);
        // bj is always greater than bi, so erasing it does not shift the united area.
        areas.erase(areas.begin() + std::ptrdiff_t(bj));
    }
    std::uint64_t total = 0;
    for (const PaintRect& r : areas) total += areaOf(r);
    // Above three quarters of the canvas, one full area replaces the list: on 100 by 100, a total
    // of 7500 keeps the list and 7501 does not. Overlaps count twice, and an empty list stays
    // empty.
    if (total * 4 > areaOf(canvas) * 3) areas = {canvas};
}

}  // namespace quorane
