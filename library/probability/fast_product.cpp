#include "fast_product.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

#if BRENLOW3_HAVE_FLINT
#include <dlfcn.h>
#include <flint/fmpz.h>
#include <flint/fmpz_poly.h>
#include <flint/fmpz_vec.h>
#endif

namespace brenlow3::probability {

#if BRENLOW3_HAVE_FLINT
namespace {

// The few FLINT functions the products use, looked up in the library loaded
// at run time (their types are those of FLINT's own declarations).
struct Flint {
    decltype(&::_fmpz_vec_init) vecInit;
    decltype(&::_fmpz_vec_clear) vecClear;
    decltype(&::fmpz_set_mpz) setMpz;
    decltype(&::fmpz_get_mpz) getMpz;
    decltype(&::_fmpz_poly_mullow) mullow;
};

template <typename F>
bool Look(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

std::optional<Flint> Load() {
    // Only the version the engine was built against: another version's
    // functions may take other arguments. Without it, GMP does the products.
    void* library = ::dlopen(BRENLOW3_FLINT_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    Flint flint{};
    if (!Look(library, "_fmpz_vec_init", flint.vecInit) ||
        !Look(library, "_fmpz_vec_clear", flint.vecClear) ||
        !Look(library, "fmpz_set_mpz", flint.setMpz) ||
        !Look(library, "fmpz_get_mpz", flint.getMpz) ||
        !Look(library, "_fmpz_poly_mullow", flint.mullow)) {
        ::dlclose(library);
        return std::nullopt;
    }
    // The library stays loaded for the rest of the process.
    return flint;
}

// Loaded once a process, on first use, and never changed after.
const Flint* TheFlint() {
    static const std::optional<Flint> flint = Load();
    return flint ? &*flint : nullptr;
}

// A vector of FLINT integers, let go with its scope.
class Vector {
public:
    Vector(const Flint& flint, std::size_t length)
        : flint_(flint),
          length_(static_cast<slong>(std::max<std::size_t>(length, 1))),
          data_(flint.vecInit(length_)) {}
    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;
    ~Vector() { flint_.vecClear(data_, length_); }
    fmpz* Data() const { return data_; }

private:
    const Flint& flint_;
    slong length_;
    fmpz* data_;
};

}  // namespace

bool FastProductsAvailable() { return TheFlint() != nullptr; }

std::vector<mpz_class> FastProduct(const std::vector<mpz_class>& a, const std::vector<mpz_class>& b,
                                   std::int64_t first, std::size_t count) {
    const Flint* flint = TheFlint();
    if (flint == nullptr) throw std::logic_error("fast polynomial products are not available");
    std::vector<mpz_class> c(count);
    if (a.empty() || b.empty() || count == 0) return c;
    // The longer factor first, as FLINT wants it.
    const bool swap = a.size() < b.size();
    const std::vector<mpz_class>& longer = swap ? b : a;
    const std::vector<mpz_class>& shorter = swap ? a : b;
    const auto lengthLonger = static_cast<std::int64_t>(longer.size());
    const auto lengthShorter = static_cast<std::int64_t>(shorter.size());
    const std::int64_t end =
        std::min(first + static_cast<std::int64_t>(count), lengthLonger + lengthShorter - 1);
    // Coefficients below `skip` of the longer factor only reach products
    // below `first`.
    const std::int64_t skip =
        std::clamp<std::int64_t>(first - (lengthShorter - 1), 0, lengthLonger);
    const std::int64_t from = std::max<std::int64_t>(first, skip);
    if (from >= end) return c;
    const std::int64_t used = std::min(lengthLonger, end) - skip;  // of the longer factor
    const std::int64_t usedShorter = std::min(lengthShorter, end - skip);
    if (used < usedShorter) {
        // What is left of the longer factor is shorter than the other: the
        // plain sum, for these few coefficients.
        for (std::int64_t k = from; k < end; ++k) {
            mpz_class& out = c[static_cast<std::size_t>(k - first)];
            for (std::int64_t j = std::max<std::int64_t>(0, k - lengthLonger + 1);
                 j < lengthShorter && j <= k; ++j) {
                mpz_addmul(out.get_mpz_t(), longer[static_cast<std::size_t>(k - j)].get_mpz_t(),
                           shorter[static_cast<std::size_t>(j)].get_mpz_t());
            }
        }
        return c;
    }
    const Vector x(*flint, static_cast<std::size_t>(used));
    const Vector y(*flint, static_cast<std::size_t>(usedShorter));
    const std::int64_t length = end - skip;  // product coefficients computed, from `skip` on
    const Vector z(*flint, static_cast<std::size_t>(length));
    for (std::int64_t i = 0; i < used; ++i) {
        flint->setMpz(x.Data() + i, longer[static_cast<std::size_t>(skip + i)].get_mpz_t());
    }
    for (std::int64_t j = 0; j < usedShorter; ++j) {
        flint->setMpz(y.Data() + j, shorter[static_cast<std::size_t>(j)].get_mpz_t());
    }
    flint->mullow(z.Data(), x.Data(), used, y.Data(), usedShorter, length);
    for (std::int64_t k = from; k < end; ++k) {
        flint->getMpz(c[static_cast<std::size_t>(k - first)].get_mpz_t(), z.Data() + (k - skip));
    }
    return c;
}

#else

bool FastProductsAvailable() { return false; }

std::vector<mpz_class> FastProduct(const std::vector<mpz_class>&, const std::vector<mpz_class>&,
                                   std::int64_t, std::size_t) {
    throw std::logic_error("fast polynomial products are not available: built without FLINT");
}

#endif

}  // namespace brenlow3::probability
