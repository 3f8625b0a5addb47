// The OLE DB data source, its session factory, its initialization
// properties and a provider's extended error information.
#include "framework/data/QLXOLEDB.h"

#include "framework/core/QLXApp.h"
#include "framework/core/QLXError.h"
#include "framework/core/QLXErrorLog.h"
#include "framework/core/QLXStr.h"
#include "framework/data/QLXDataTrace.h"
#include "framework/data/QLXOLEDBGuids.h"
#include "framework/files/QLXWinFile.h"

// ---- properties

QLXOLEDBProp::QLXOLEDBProp(DBPROPID iPropID) noexcept
{
    tProp.dwPropertyID = iPropID;
    // A required property that the provider cannot set makes SetProperties return a failure code.
    // An optional one would give a success code with a warning, which the FAILED test in
    // InitWithProps lets through.
    tProp.dwOptions = DBPROPOPTIONS_REQUIRED;
    tProp.dwStatus = DBPROPSTATUS_OK;
    tProp.colid = DBID{};
    tProp.colid.eKind = DBKIND_NAME;
    ::VariantInit(&tProp.vValue);
}

QLXOLEDBPropI2::QLXOLEDBPropI2(DBPROPID iPropID, short iValue) noexcept : QLXOLEDBProp(iPropID)
{
    // The tag must name the member that is filled, because a provider reads the value by vt; the
    // base constructor left it VT_EMPTY.
    tProp.vValue.vt = VT_I2;
    tProp.vValue.iVal = iValue;
}

QLXOLEDBPropBSTR::QLXOLEDBPropBSTR(DBPROPID iPropID, const TCHAR* pValue) : QLXOLEDBProp(iPropID)
{
    const std::wstring w = QLXStringToW(pValue);
    BSTR b = ::SysAllocString(w.c_str());
    if (b == nullptr)
        throw new QLXFatalError(TEXT("QLXOLEDBPropBSTR::QLXOLEDBPropBSTR()"), TEXT("SysAllocString()==NULL"));
    // The tag leaves VT_EMPTY after the string exists. When the allocation fails, the throw comes
    // before this point, and the destructor of this class does not run for an object whose
    // constructor did not finish.
    tProp.vValue.vt = VT_BSTR;
    tProp.vValue.bstrVal = b;
}

// The base class has no virtual destructor, so an object of this kind must be destroyed as what it
// is, like the locals in Connect, and not deleted through a QLXOLEDBProp pointer.
QLXOLEDBPropBSTR::~QLXOLEDBPropBSTR()
{
    ::SysFreeString(tProp.vValue.bstrVal);
    tProp.vValue.vt = VT_EMPTY;
    tProp.vValue.bstrVal = nullptr;
}

// ---- extended error information

QLXOLEDBErrorInfo::QLXOLEDBErrorInfo(IUnknown* pObject, REFIID riid) noexcept
    : tDescription(TEXT("No Extended Error Interface or Information Available"))
{
    // Each fallback text is set before the step it speaks of, so the one left at the end tells how
    // far the lookup came.
    ISupportErrorInfo* pSupport = nullptr;
    if (pObject == nullptr ||
        FAILED(pObject->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&pSupport))))
        return;
    tDescription = TEXT("No Extended Error Interface Support Available");
    if (SUCCEEDED(pSupport->InterfaceSupportsErrorInfo(riid))) {
        tDescription = TEXT("No Extended Error Information Available");
        IErrorInfo* p = nullptr;
        // GetErrorInfo hands over the calling thread's error object and clears it there. The
        // lookup therefore has to follow the failed call closely, and a second lookup for the same
        // failure finds nothing. With no error object the result is S_FALSE, hence the test for
        // S_OK and not SUCCEEDED.
        if (::GetErrorInfo(0, &p) == S_OK && p != nullptr) {
            pErrorInfo = p;
            BSTR b = nullptr;
            if (SUCCEEDED(p->GetDescription(&b)) && b != nullptr) {
                // The constructor is noexcept, so an exception from the conversion would end the
                // program; caught here, it also cannot skip the SysFreeString below.
                try {
                    tDescription = QLXStringFromW(std::wstring(b));
                } catch (...) {
                    // The text stays the one before; nothing may leave here.
                }
                ::SysFreeString(b);
            }
        }
    }
    pSupport->Release();
}

QLXOLEDBErrorInfo::~QLXOLEDBErrorInfo()
{
    if (pErrorInfo != nullptr)
        pErrorInfo->Release();
    pErrorInfo = nullptr;
}

void QLXOLEDBErrorInfo::Show(const TCHAR* pLocation) const noexcept
{
    QLXAppErrorBox(TEXT("%s: %s"), pLocation, tDescription.c_str());
}

// ---- data source

QLXOLEDB::QLXOLEDB(REFCLSID clsid) noexcept : clsidProvider(clsid) {}

QLXOLEDB::~QLXOLEDB()
{
    static const TCHAR kLocation[] = TEXT("QLXOLEDB::~QLXOLEDB()");
    // The session factory goes before Uninitialize, which a provider refuses with DB_E_OBJECTOPEN
    // while sessions are open. Statements must be deleted earlier for the same reason: their
    // commands and rowsets keep sessions alive.
    if (pIDBCreateSession != nullptr)
        pIDBCreateSession->Release();
    pIDBCreateSession = nullptr;
    if (pIDBInitialize != nullptr) {
        const HRESULT hr = pIDBInitialize->Uninitialize();
        if (FAILED(hr))
            QLXErrorLogQuiet(kLocation, TEXT("Unable to uninitialize class: 0x%08x"), static_cast<unsigned>(hr));
        pIDBInitialize->Release();
        pIDBInitialize = nullptr;
    }
    QLXDataTraceClose(pFile, kLocation);
}

void QLXOLEDB::Init()
{
    // The new object arrives in a local, so when creation fails the object held so far stays as it
    // was.
    IDBInitialize* p = nullptr;
    const HRESULT hr =
        ::CoCreateInstance(clsidProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDBInitialize, reinterpret_cast<void**>(&p));
    if (FAILED(hr) || p == nullptr)
        throw new QLXFatalError(QLXCode(hr), TEXT("QLXOLEDB::Init()"),
                                TEXT("Unable to retrieve interface to initialize: 0x%08x"), static_cast<unsigned>(hr));
    // A second Init replaces the first object.
    if (pIDBInitialize != nullptr)
        pIDBInitialize->Release();
    pIDBInitialize = p;
}

// Needs the object made by Init. The order of the steps is fixed: the properties come first
// because the provider uses them in Initialize, and the session factory comes last because
// sessions can be created only on an initialized data source.
void QLXOLEDB::InitWithProps(const QLXOLEDBProps& vProps)
{
    static const TCHAR kLocation[] = TEXT("QLXOLEDB::InitWithProps()");
    // One set per property, each holding a copy of that property's record
    // (the copies share the properties' BSTRs, which outlive the call).
    std::vector<DBPROP> vRecords;
    vRecords.reserve(vProps.size());
    for (const QLXOLEDBProp* p : vProps)
        vRecords.push_back(p->Prop());
    std::vector<DBPROPSET> vSets(vRecords.size());
    for (size_t i = 0; i < vRecords.size(); ++i) {
        // The set points into vRecords, so that vector must be complete before this loop and must
        // not grow until SetProperties has returned. The four properties of Connect give four sets
        // with one property each; an empty list gives no sets and a null pointer.
        vSets[i].rgProperties = &vRecords[i];
        vSets[i].cProperties = 1;
        vSets[i].guidPropertySet = qlxoledb::kDBPROPSET_DBINIT;
    }
    if (pIDBInitialize == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pIDBInitialize==NULL"));
    IDBProperties* pProperties = nullptr;
    HRESULT hr = pIDBInitialize->QueryInterface(IID_IDBProperties, reinterpret_cast<void**>(&pProperties));
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to retrieve IDBProperties interface: 0x%08x"),
                                static_cast<unsigned>(hr));
    hr = pProperties->SetProperties(static_cast<ULONG>(vSets.size()), vSets.empty() ? nullptr : vSets.data());
    // Released before hr is tested, so that the throw below does not leak the interface.
    pProperties->Release();
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to set properties: 0x%08x"),
                                static_cast<unsigned>(hr));
    hr = pIDBInitialize->Initialize();
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to initialize data source object: 0x%08x"),
                                static_cast<unsigned>(hr));
    IDBCreateSession* pSession = nullptr;
    hr = pIDBInitialize->QueryInterface(IID_IDBCreateSession, reinterpret_cast<void**>(&pSession));
    if (FAILED(hr))
        throw new QLXFatalError(QLXCode(hr), kLocation,
                                TEXT("Unable to retrieve interface to create session: 0x%08x"),
                                static_cast<unsigned>(hr));
    // The earlier factory is given up only now that its successor is in hand; a failure above
    // leaves it in place.
    if (pIDBCreateSession != nullptr)
        pIDBCreateSession->Release();
    pIDBCreateSession = pSession;
}

// Each call opens a session of its own and creates one command in it. The session pointer is not
// kept: the command keeps its session alive until the statement releases the command.
QLXOLEDBStmt* QLXOLEDB::Execute(const TCHAR* pSQL)
{
    static const TCHAR kLocation[] = TEXT("QLXOLEDB::Execute()");
    if (pIDBCreateSession == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pIDBCreateSession==NULL"));
    IUnknown* pUnknown = nullptr;
    HRESULT hr = pIDBCreateSession->CreateSession(nullptr, IID_IDBCreateCommand, &pUnknown);
    if (FAILED(hr) || pUnknown == nullptr)
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to retrieve IDBCreateCommand interface: 0x%08x"),
                                static_cast<unsigned>(hr));
    // CreateSession returns the interface asked for by its IID, merely typed as IUnknown, so a
    // cast is enough and there is still one reference to release.
    IDBCreateCommand* pCreate = static_cast<IDBCreateCommand*>(pUnknown);
    IUnknown* pCommand = nullptr;
    hr = pCreate->CreateCommand(nullptr, IID_ICommandText, &pCommand);
    pCreate->Release();
    if (FAILED(hr) || pCommand == nullptr)
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to retrieve ICommandText interface: 0x%08x"),
                                static_cast<unsigned>(hr));
    ICommandText* pText = static_cast<ICommandText*>(pCommand);
    const std::wstring wSQL = QLXStringToW(pSQL);
    hr = pText->SetCommandText(qlxoledb::kDBGUID_DBSQL, wSQL.c_str());
    if (FAILED(hr)) {
        pText->Release();
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to set command text: 0x%08x"),
                                static_cast<unsigned>(hr));
    }
    // The statement owns the command from here on.
    QLXOLEDBStmt* pStmt = new QLXOLEDBStmt(this, pText, pSQL);
    // The statement is not yet the caller's while it executes. Deleting it on failure releases the
    // command too, and the bare throw passes on the same error object for the final catcher to
    // delete.
    try {
        pStmt->Execute();
    } catch (...) {
        delete pStmt;
        throw;
    }
    return pStmt;
}

QLXOLEDBStmt* QLXOLEDB::Schema(const TCHAR* pName, ULONG iRestrictions, const VARIANT* pRestrictions)
{
    static const struct {
        const TCHAR* pName;
        const GUID* pSchema;
    } kSchemas[] = {{TEXT("CATALOGS"), &qlxoledb::kDBSCHEMA_CATALOGS},
                    {TEXT("COLUMNS"), &qlxoledb::kDBSCHEMA_COLUMNS},
                    {TEXT("STATISTICS"), &qlxoledb::kDBSCHEMA_STATISTICS},
                    {TEXT("TABLES"), &qlxoledb::kDBSCHEMA_TABLES},
                    {TEXT("VIEWS"), &qlxoledb::kDBSCHEMA_VIEWS}};
    // A null name becomes an empty text, which matches no entry and can be printed in the error
    // below.
    const TCHAR* pText = pName != nullptr ? pName : TEXT("");
    for (const auto& r : kSchemas)
        if (::lstrcmpi(r.pName, pText) == 0)
            return Schema(*r.pSchema, iRestrictions, pRestrictions);
    throw new QLXFatalError(TEXT("QLXOLEDB::Schema()"), TEXT("Uninterpreted Schema Name: '%s'"), pText);
}

QLXOLEDBStmt* QLXOLEDB::Schema(REFGUID guidSchema, ULONG iRestrictions, const VARIANT* pRestrictions)
{
    static const TCHAR kLocation[] = TEXT("QLXOLEDB::Schema()");
    if (pIDBCreateSession == nullptr)
        throw new QLXFatalError(kLocation, TEXT("pIDBCreateSession==NULL"));
    IUnknown* pUnknown = nullptr;
    HRESULT hr = pIDBCreateSession->CreateSession(nullptr, IID_IDBSchemaRowset, &pUnknown);
    if (FAILED(hr) || pUnknown == nullptr)
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to retrieve IDBSchemaRowset interface: 0x%08x"),
                                static_cast<unsigned>(hr));
    IDBSchemaRowset* pSchema = static_cast<IDBSchemaRowset*>(pUnknown);
    IUnknown* pRowset = nullptr;
    hr = pSchema->GetRowset(nullptr, guidSchema, iRestrictions, pRestrictions, IID_IRowset, 0, nullptr, &pRowset);
    if (FAILED(hr) || pRowset == nullptr) {
        {
            // The lookup queries pSchema, so it has to happen while that interface is held and
            // before further COM calls can replace the thread's error object.
            QLXOLEDBErrorInfo tError(pSchema, IID_IDBSchemaRowset);
            tError.Show(kLocation);
        }
        pSchema->Release();
        throw new QLXFatalError(QLXCode(hr), kLocation, TEXT("Unable to get schema rowset: 0x%08x"),
                                static_cast<unsigned>(hr));
    }
    pSchema->Release();
    // The statement takes over the rowset's reference and releases it in its destructor. It has no
    // command, so ExecuteTables goes straight to binding, and calling Execute on it would throw.
    QLXOLEDBStmt* pStmt = new QLXOLEDBStmt(this, static_cast<IRowset*>(pRowset), TEXT(""));
    try {
        pStmt->ExecuteTables();
    } catch (...) {
        delete pStmt;
        throw;
    }
    return pStmt;
}

QLXOLEDBStmt* QLXOLEDB::Catalogs()
{
    return Schema(qlxoledb::kDBSCHEMA_CATALOGS, 0, nullptr);
}

void QLXOLEDB::File(const TCHAR* pPath)
{
    QLXDataTraceOpen(pFile, TEXT("QLXOLEDB::File()"), pPath);
}

bool QLXOLEDB::Debug(bool bNew) noexcept
{
    // The former state is returned so that a caller can switch the flag for a while and put it
    // back.
    const bool bOld = bDebug != 0;
    bDebug = bNew ? 1 : 0;
    return bOld;
}

// ---- the provider for ODBC drivers

QLXOLEDBODBC::QLXOLEDBODBC() noexcept : QLXOLEDB(qlxoledb::kCLSID_MSDASQL) {}

QLXOLEDBODBC::~QLXOLEDBODBC() = default;

bool QLXOLEDBODBC::Connect()
{
    // ConnectDriver sets the flag as well, so this overload throws after either of them has
    // succeeded.
    if (bConnected)
        throw new QLXFatalError(TEXT("QLXOLEDBODBC::Connect()"), TEXT("bConnected"));
    // Errors are thrown as pointers, so the handler owns the object and has to delete it. The flag
    // stays 0 after a failure, and the call may be repeated.
    try {
        Init();
    } catch (QLXFatalError* pError) {
        // No provider on this system: an answer, not an error.
        delete pError;
        return false;
    }
    bConnected = 1;
    return true;
}

// Init is not called here: Connect() without arguments must have succeeded first, or InitWithProps
// throws. Failures leave as exceptions, so the result is true whenever the function returns.
bool QLXOLEDBODBC::Connect(const TCHAR* pDataSource, const TCHAR* pUser, const TCHAR* pPassword)
{
    // The prompt property is a VT_I2 value, hence the short kind. Without prompting, missing or
    // wrong logon data ends in an exception instead of a dialog.
    const QLXOLEDBPropI2 tPrompt(DBPROP_INIT_PROMPT, DBPROMPT_NOPROMPT);
    const QLXOLEDBPropBSTR tUser(DBPROP_AUTH_USERID, pUser);
    const QLXOLEDBPropBSTR tPassword(DBPROP_AUTH_PASSWORD, pPassword);
    const QLXOLEDBPropBSTR tDataSource(DBPROP_INIT_DATASOURCE, pDataSource);
    InitWithProps({&tPrompt, &tUser, &tPassword, &tDataSource});
    return true;
}

QLXString QLXOLEDBODBC::ConnectDriver(const TCHAR* pProviderString)
{
    // Like the three-argument Connect, this needs the object that Init creates. The property must
    // stay alive until InitWithProps returns, because the record copied there shares its BSTR.
    const QLXOLEDBPropBSTR tProviderString(DBPROP_INIT_PROVIDERSTRING, pProviderString);
    InitWithProps({&tProviderString});
    bConnected = 1;
    return QLXString();
}
