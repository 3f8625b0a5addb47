// The class factory of a stand-in's in-process class, shared by the stand-in
// libraries: one static object per library (so it counts no references),
// without aggregation.  Header-only, like QLXStandInLog.h: each stand-in is a
// library of its own, built apart from the framework.
#pragma once

#include <windows.h>

#include <objbase.h>

class QLXStandInFactory : public IClassFactory {
public:
    // pLockCount: the library's server lock count that LockServer keeps (none: not kept).
    explicit QLXStandInFactory(LONG* pLockCount = nullptr) noexcept : pLocks(pLockCount) {}
    virtual ~QLXStandInFactory() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (pOuter != nullptr)
            return CLASS_E_NOAGGREGATION;
        return Create(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL bLock) override
    {
        if (pLocks != nullptr) {
            if (bLock)
                InterlockedIncrement(pLocks);
            else
                InterlockedDecrement(pLocks);
        }
        return S_OK;
    }

protected:
    // A new object asked for riid; ppv is already null.
    virtual HRESULT Create(REFIID riid, void** ppv) = 0;

    // The usual creation: a new Object, which holds one reference of its
    // own until it has been asked for riid.  No exception crosses the COM
    // boundary: a construction that throws (memory) answers E_OUTOFMEMORY.
    template <class Object>
    static HRESULT CreateOne(REFIID riid, void** ppv) noexcept
    {
        Object* p = nullptr;
        try {
            p = new Object;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        const HRESULT hr = p->QueryInterface(riid, ppv);
        p->Release();
        return hr;
    }

private:
    LONG* pLocks;
};
