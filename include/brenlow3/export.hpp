// Symbol visibility for the Brenlow3 library. The library is built with
// hidden visibility by default; only what is marked BRENLOW3_API is exported.
#pragma once

#if defined(BRENLOW3_STATIC)
#define BRENLOW3_API
#elif defined(_WIN32)
#if defined(BRENLOW3_BUILDING)
#define BRENLOW3_API __declspec(dllexport)
#else
#define BRENLOW3_API __declspec(dllimport)
#endif
#else
#define BRENLOW3_API __attribute__((visibility("default")))
#endif
