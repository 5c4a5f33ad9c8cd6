#include "generator/shorttour.h"

#include "generator/randomsource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();
// Neighbours looked at for each point.
constexpr int NeighbourCount = 10;
// Gains smaller than this are rounding, not shortening (degrees).
constexpr double Slack = 1e-7;
// Where the kicks' random source starts.
constexpr std::uint64_t KickStart = 1;
constexpr size_t KickReach = 100;

// The points sorted into square buckets of about two points each, for finding near points. Points
// can be taken out, as the nearest-neighbour tour visits them.
class TBuckets {
public:
    explicit TBuckets(const std::vector<TPoint>& points) : points(points)
    {
        const size_t n = points.size();
        double x1 = points[0].x, x2 = x1, y1 = points[0].y, y2 = y1;
        for (const TPoint& p : points) {
            x1 = std::min(x1, p.x), x2 = std::max(x2, p.x);
            y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
        }
        const double w = x2 - x1, h = y2 - y1, half = std::max(1.0, double(n) / 2);
        size = std::max({std::sqrt(w * h / half), std::max(w, h) / half, 1e-9});
        x0 = x1, y0 = y1;
        columns = static_cast<int>(w / size) + 1;
        rows = static_cast<int>(h / size) + 1;

        first.assign(size_t(columns) * rows + 1, 0);
        for (const TPoint& p : points)
            ++first[Bucket(Column(p.x), Row(p.y)) + 1];
        for (size_t b = 1; b < first.size(); ++b)
            first[b] += first[b - 1];
        live.assign(first.size() - 1, 0);
        items.resize(n);
        slot.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const size_t b = Bucket(Column(points[i].x), Row(points[i].y));
            slot[i] = first[b] + live[b]++;
            items[slot[i]] = i;
        }
    }

    int Column(double x) const { return std::clamp(static_cast<int>((x - x0) / size), 0, columns - 1); }
    int Row(double y) const { return std::clamp(static_cast<int>((y - y0) / size), 0, rows - 1); }
    double Size() const { return size; }
    int Rings() const { return std::max(columns, rows); }

    void Remove(std::uint32_t i)
    {
        const size_t b = Bucket(Column(points[i].x), Row(points[i].y));
        const std::uint32_t last = first[b] + --live[b];
        const std::uint32_t other = items[last];
        items[slot[i]] = other;
        slot[other] = slot[i];
        items[last] = i;
        slot[i] = last;
    }

    // Calls visit(i) for every point left in the buckets `ring` buckets away from (column, row).
    template <class Visit>
    void Ring(int column, int row, int ring, Visit&& visit) const
    {
        const auto bucket = [&](int c, int r) {
            if (c < 0 || c >= columns || r < 0 || r >= rows)
                return;
            const size_t b = Bucket(c, r);
            for (std::uint32_t k = first[b], end = first[b] + live[b]; k < end; ++k)
                visit(items[k]);
        };
        if (ring == 0) {
            bucket(column, row);
            return;
        }
        for (int c = column - ring; c <= column + ring; ++c) {
            bucket(c, row - ring);
            bucket(c, row + ring);
        }
        for (int r = row - ring + 1; r <= row + ring - 1; ++r) {
            bucket(column - ring, r);
            bucket(column + ring, r);
        }
    }

private:
    size_t Bucket(int column, int row) const { return size_t(row) * columns + column; }

    const std::vector<TPoint>& points;
    double x0 = 0, y0 = 0, size = 1;
    int columns = 1, rows = 1;
    std::vector<std::uint32_t> first, live, items, slot;
};

// Each point's nearest neighbours, nearest first: NeighbourCount of them (fewer when there are
// fewer other points), in one array.
std::vector<std::uint32_t> Neighbours(const std::vector<TPoint>& points, const TBuckets& buckets, int& count)
{
    const size_t n = points.size();
    count = static_cast<int>(std::min<size_t>(NeighbourCount, n - 1));
    std::vector<std::uint32_t> all(n * size_t(count));
    std::vector<std::pair<double, std::uint32_t>> near;
    for (std::uint32_t i = 0; i < n; ++i) {
        near.clear();
        const int column = buckets.Column(points[i].x), row = buckets.Row(points[i].y);
        for (int ring = 0; ring <= buckets.Rings(); ++ring) {
            buckets.Ring(column, row, ring, [&](std::uint32_t j) {
                if (j == i)
                    return;
                const std::pair<double, std::uint32_t> candidate{Travel(points[i], points[j]), j};
                if (near.size() == size_t(count) && !(candidate < near.back()))
                    return;
                if (near.size() == size_t(count))
                    near.pop_back();
                near.insert(std::upper_bound(near.begin(), near.end(), candidate), candidate);
            });
            // Points further out are at least `ring` buckets' width away.
            if (near.size() == size_t(count) && near.back().first <= ring * buckets.Size())
                break;
        }
        for (int k = 0; k < count; ++k)
            all[i * size_t(count) + k] = near[k].second;
    }
    return all;
}

// The nearest-neighbour tour from `start`: always on to the nearest point not yet visited.
std::vector<std::uint32_t> NearestNeighbourTour(const std::vector<TPoint>& points, TBuckets& buckets,
                                                std::uint32_t start)
{
    const size_t n = points.size();
    std::vector<std::uint32_t> order;
    order.reserve(n);
    std::uint32_t current = start;
    buckets.Remove(current);
    order.push_back(current);
    while (order.size() < n) {
        const TPoint& from = points[current];
        const int column = buckets.Column(from.x), row = buckets.Row(from.y);
        std::pair<double, std::uint32_t> best{std::numeric_limits<double>::infinity(), None};
        for (int ring = 0; ring <= buckets.Rings(); ++ring) {
            buckets.Ring(column, row, ring, [&](std::uint32_t j) {
                best = std::min(best, std::pair{Travel(from, points[j]), j});
            });
            if (best.first <= ring * buckets.Size())
                break;
        }
        current = best.second;
        buckets.Remove(current);
        order.push_back(current);
    }
    return order;
}

// 2-opt and Or-opt moves on an open tour whose first point stays first.
class TImprovement {
public:
    TImprovement(const std::vector<TPoint>& points, std::vector<std::uint32_t> tour,
                 const std::vector<std::uint32_t>& neighbours, int neighbourCount, const TProgress& progress)
        : progress(progress), points(points), order(std::move(tour)), at(order.size()), neighbours(neighbours),
          neighbourCount(neighbourCount), n(order.size()), queued(n, 1), queue(order)
    {
        for (size_t k = 0; k < n; ++k)
            at[order[k]] = static_cast<std::uint32_t>(k);
        // A move rewrites the stretch of the tour between its ends; very long stretches are left
        // out, which costs little travel and bounds the work.
        reach = std::max<size_t>(1000, size_t(300 * std::sqrt(double(n))));
    }

    // The first settling takes about as long as the kicks after it.
    std::vector<std::uint32_t> Run()
    {
        Settle(true);
        Kick();
        return std::move(order);
    }

private:
    double D(std::uint32_t a, std::uint32_t b) const { return Travel(points[a], points[b]); }
    const std::uint32_t* Near(std::uint32_t a) const { return &neighbours[a * size_t(neighbourCount)]; }

    // Points are looked at in turn until none of them has a move that shortens the tour; a point
    // comes up again when a move changes one of its edges.
    // The first time, each point comes up about twice: that is how far it is told to have come.
    void Settle(bool told = false)
    {
        for (size_t looked = 0; queueSize > 0; ++looked) {
            if (told && progress && looked % 65536 == 0)
                progress(std::min(0.5, double(looked) / double(4 * n)));
            const std::uint32_t a = queue[queueHead];
            queueHead = (queueHead + 1) % n;
            --queueSize;
            queued[a] = 0;
            if (TwoOpt(a) || OrOpt(a))
                Push(a);
        }
    }

    // Once no move helps: small kicks, each swapping two short neighbouring stretches of the
    // tour, after which the moves settle the tour around them again. A kick is kept where the
    // tour came out shorter and undone otherwise. The kicks come from a fixed random source.
    void Kick()
    {
        if (n < 4)
            return;
        TRandomSource random(KickStart);
        // What a kick upsets lies near it: long moves are not looked for.
        reach = std::min<size_t>(reach, KickReach);
        const size_t longest = std::min<size_t>(30, (n - 1) / 2);
        const size_t kicks = std::min<size_t>(n, 200000);
        for (size_t k = 0; k < kicks; ++k) {
            if (progress && k % 1024 == 0)
                progress(0.5 + 0.5 * double(k) / double(kicks));
            const size_t first = 1 + random.Below(n - 1);  // the first point stays first
            const size_t middle = first + 1 + random.Below(longest);
            const size_t last = middle + random.Below(longest);
            if (last >= n)
                continue;
            const std::uint32_t a = order[first - 1], b = order[first], e = order[middle - 1];
            const std::uint32_t c = order[middle], f = order[last];
            const std::uint32_t after = last + 1 < n ? order[last + 1] : None;
            // a b..e c..f after  becomes  a c..f b..e after
            const double change = D(a, c) + D(f, b) - D(a, b) - D(e, c) +
                                  (after != None ? D(e, after) - D(f, after) : 0);
            recording = true;
            undo.clear();
            gained = 0;
            Rotate(first, middle, last);
            for (const std::uint32_t p : {a, b, e, c, f})
                Push(p);
            if (after != None)
                Push(after);
            Settle();
            recording = false;
            if (gained - change <= Slack)
                Undo();
        }
    }

    // The moves made since the kick, to undo them.
    struct TChange {
        bool rotation;
        size_t from, middle, to;
    };
    void Undo()
    {
        for (auto change = undo.rbegin(); change != undo.rend(); ++change) {
            if (change->rotation)
                Rotate(change->from, change->from + change->to + 1 - change->middle, change->to);
            else
                Reverse(change->from, change->to);
        }
        undo.clear();
    }

    void Push(std::uint32_t a)
    {
        if (queued[a])
            return;
        queued[a] = 1;
        queue[(queueHead + queueSize) % n] = a;
        ++queueSize;
    }

    // Pushes the points at both ends of the stretch [from, to] and just outside it.
    void PushAround(size_t from, size_t to)
    {
        if (from > 0)
            Push(order[from - 1]);
        Push(order[from]);
        Push(order[to]);
        if (to + 1 < n)
            Push(order[to + 1]);
    }

    void Reverse(size_t from, size_t to)
    {
        std::reverse(order.begin() + from, order.begin() + to + 1);
        for (size_t k = from; k <= to; ++k)
            at[order[k]] = static_cast<std::uint32_t>(k);
        if (recording)
            undo.push_back({false, from, 0, to});
    }

    // The stretch [from, to] turned so that the point at `middle` comes first.
    void Rotate(size_t from, size_t middle, size_t to)
    {
        std::rotate(order.begin() + from, order.begin() + middle, order.begin() + to + 1);
        for (size_t k = from; k <= to; ++k)
            at[order[k]] = static_cast<std::uint32_t>(k);
        if (recording)
            undo.push_back({true, from, middle, to});
    }

    // The best 2-opt move that adds an edge from `a` to one of its neighbours (or to the tour's
    // last point): a stretch of the tour next to `a` is reversed.
    bool TwoOpt(std::uint32_t a)
    {
        const size_t i = at[a];
        double best = Slack;
        size_t from = 0, to = 0;
        const auto consider = [&](double gain, size_t l, size_t r) {
            if (gain > best && r - l < reach) {
                best = gain;
                from = l;
                to = r;
            }
        };
        if (i + 1 < n) {
            // Edges (a, b) and (c, d) become (a, c) and (b, d), b and d following a and c.
            const std::uint32_t b = order[i + 1];
            const double ab = D(a, b);
            for (int k = 0; k < neighbourCount; ++k) {
                const std::uint32_t c = Near(a)[k];
                const double ac = D(a, c);
                if (ac >= ab)
                    break;
                const size_t j = at[c];
                if (c == b)
                    continue;
                if (j + 1 < n) {
                    const std::uint32_t d = order[j + 1];
                    consider(ab + D(c, d) - ac - D(b, d), std::min(i, j) + 1, std::max(i, j));
                } else {
                    consider(ab - ac, i + 1, n - 1);  // c is the last point: the tail turns round
                }
            }
            const std::uint32_t last = order[n - 1];
            if (last != b)
                consider(ab - D(a, last), i + 1, n - 1);
        }
        if (i > 0) {
            // Edges (b, a) and (d, c) become (c, a) and (d, b), b and d preceding a and c.
            const std::uint32_t b = order[i - 1];
            const double ab = D(a, b);
            for (int k = 0; k < neighbourCount; ++k) {
                const std::uint32_t c = Near(a)[k];
                const double ac = D(a, c);
                if (ac >= ab)
                    break;
                const size_t j = at[c];
                if (c == b || j == 0)
                    continue;
                const std::uint32_t d = order[j - 1];
                consider(ab + D(c, d) - ac - D(b, d), std::min(i, j), std::max(i, j) - 1);
            }
        }
        if (best <= Slack)
            return false;
        Reverse(from, to);
        PushAround(from, to);
        gained += best;
        return true;
    }

    // The best Or-opt move of a run of one to three points that begins or ends at `a`: the run
    // is taken out and put between two other consecutive points, or after the last one.
    bool OrOpt(std::uint32_t a)
    {
        const size_t i = at[a];
        double best = Slack;
        size_t bestFrom = 0, bestTo = 0, bestAfter = 0;
        bool bestReversed = false;
        for (size_t length = 1; length <= 3; ++length) {
            for (const bool startsAtA : {true, false}) {
                if (length == 1 && !startsAtA)
                    continue;
                if (!startsAtA && i + 1 < length)
                    continue;
                const size_t from = startsAtA ? i : i + 1 - length, to = from + length - 1;
                if (from == 0 || to >= n)
                    continue;  // the first point stays first
                const std::uint32_t s = order[from], e = order[to], before = order[from - 1];
                const std::uint32_t after = to + 1 < n ? order[to + 1] : None;
                const double removed = D(before, s) + (after != None ? D(e, after) - D(before, after) : 0);
                if (removed <= Slack)
                    continue;
                // Places next to a neighbour of either end of the run: between x and the point
                // after it (if any).
                const auto place = [&](size_t x) {
                    if (x + 1 >= from && x <= to)
                        return;  // an edge of the run itself or next to it
                    const std::uint32_t px = order[x];
                    const std::uint32_t py = x + 1 < n ? order[x + 1] : None;
                    double forward = D(px, s), backward = D(px, e);
                    if (py != None) {
                        forward += D(e, py) - D(px, py);
                        backward += D(s, py) - D(px, py);
                    }
                    const bool reversed = backward < forward;
                    const double gain = removed - (reversed ? backward : forward);
                    const size_t span = x > to ? x - from : to - x;
                    if (gain > best && span < reach) {
                        best = gain;
                        bestFrom = from;
                        bestTo = to;
                        bestAfter = x;
                        bestReversed = reversed;
                    }
                };
                for (const std::uint32_t end : {s, e}) {
                    for (int k = 0; k < neighbourCount; ++k) {
                        const std::uint32_t c = Near(end)[k];
                        if (D(end, c) >= removed)
                            break;
                        const size_t j = at[c];
                        if (j >= from && j <= to)
                            continue;
                        place(j);
                        if (j > 0)
                            place(j - 1);
                    }
                }
            }
        }
        if (best <= Slack)
            return false;

        // Rotate the run to its new place, then turn it round if it goes in backwards.
        const size_t length = bestTo - bestFrom + 1;
        size_t low, high, runFrom;
        if (bestAfter > bestTo) {
            low = bestFrom, high = bestAfter;
            Rotate(low, bestTo + 1, high);
            runFrom = high + 1 - length;
        } else {
            low = bestAfter + 1, high = bestTo;
            Rotate(low, bestFrom, high);
            runFrom = low;
        }
        if (bestReversed)
            Reverse(runFrom, runFrom + length - 1);
        PushAround(low, high);
        PushAround(runFrom, runFrom + length - 1);
        gained += best;
        return true;
    }

    const TProgress& progress;
    const std::vector<TPoint>& points;
    std::vector<std::uint32_t> order, at;
    const std::vector<std::uint32_t>& neighbours;
    const int neighbourCount;
    const size_t n;
    size_t reach = 0;
    std::vector<char> queued;
    std::vector<std::uint32_t> queue;
    size_t queueHead = 0, queueSize = n;
    // While a kick is tried: the moves made since, and the travel they saved.
    bool recording = false;
    std::vector<TChange> undo;
    double gained = 0;
};

}  // namespace

std::uint32_t NearestPoint(const std::vector<TPoint>& Points, const TPoint& Target)
{
    std::uint32_t nearest = 0;
    for (std::uint32_t i = 1; i < Points.size(); ++i)
        if (Travel(Points[i], Target) < Travel(Points[nearest], Target))
            nearest = i;
    return nearest;
}

std::vector<std::uint32_t> ShortTour(const std::vector<TPoint>& Points, std::uint32_t Start, const TProgress& Progress)
{
    if (Points.empty())
        return {};
    if (Points.size() <= 2) {
        std::vector<std::uint32_t> order{Start};
        if (Points.size() == 2)
            order.push_back(1 - Start);
        return order;
    }
    TBuckets buckets(Points);
    int count = 0;
    const std::vector<std::uint32_t> neighbours = Neighbours(Points, buckets, count);
    std::vector<std::uint32_t> tour = NearestNeighbourTour(Points, buckets, Start);
    return TImprovement(Points, std::move(tour), neighbours, count, Progress).Run();
}

double TourTravel(const std::vector<TPoint>& Points, const std::vector<std::uint32_t>& Order)
{
    double travel = 0;
    for (size_t k = 1; k < Order.size(); ++k)
        travel += Travel(Points[Order[k - 1]], Points[Order[k]]);
    return travel;
}

double SpanningTreeTravel(const std::vector<TPoint>& Points)
{
    // Prim's algorithm on the complete graph: O(n^2), for yardsticks, not for the tour itself.
    const size_t n = Points.size();
    std::vector<double> reach(n, std::numeric_limits<double>::infinity());
    std::vector<char> inTree(n, 0);
    double length = 0;
    if (n > 0)
        reach[0] = 0;
    for (size_t added = 0; added < n; ++added) {
        size_t next = n;
        for (size_t i = 0; i < n; ++i)
            if (!inTree[i] && (next == n || reach[i] < reach[next]))
                next = i;
        inTree[next] = 1;
        length += reach[next];
        for (size_t i = 0; i < n; ++i)
            if (!inTree[i])
                reach[i] = std::min(reach[i], Travel(Points[i], Points[next]));
    }
    return length;
}
