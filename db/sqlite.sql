-- Quelt database schema for SQLite (the embedded default).
-- Applied once to a new database file by quelt-dbsetup and by the tests; the programs never create
-- tables. Kept parallel to postgresql.sql and sqlserver.sql: same tables, columns, order and defaults.
--
-- SQLite specifics:
--   * Text widths are enforced with CHECK constraints (SQLite ignores VARCHAR(n) by itself).
--   * Money is NUMERIC(19,4); the programs read it with high precision and compute in fixed point.
--   * Date-times are stored as text in one form, 'YYYY-MM-DDTHH:MM:SS.zzz' (naive wall clock), so that
--     they compare correctly as text; the CHECK constraints refuse any other form.
--   * Flags are 0 or 1.
--
-- Common rules:
--   * Natural keys are primary keys: Machines (DepartmentID, SerialNumber), AccountCodes (DepartmentID,
--     AccountCode), Clicks (DepartmentID, SerialNumber, AccountCode), MachineClicks (DepartmentID,
--     SerialNumber). Nothing else is constrained between tables: no foreign keys, no cascades.
--   * Every counter column defaults to 0 (total rows are inserted with their keys only);
--     AccountCodes.UserName defaults to the empty text.
--   * The support views yield each missing key exactly once per run (RunKey): a run reads only the
--     rows it staged itself.

-- One row per department: a site whose devices report to one mailbox.
CREATE TABLE Departments (
    DepartmentID        INTEGER PRIMARY KEY AUTOINCREMENT,
    Name                VARCHAR(50) CHECK (length(Name) <= 50),
    MailBoxID           VARCHAR(50) CHECK (length(MailBoxID) <= 50),
    Password            VARCHAR(20) CHECK (length(Password) <= 20),
    MailServer          VARCHAR(100) CHECK (length(MailServer) <= 100),
    DefaultChargeBW     NUMERIC(19,4),
    DefaultChargeColour NUMERIC(19,4),
    DeleteOnRead        BOOLEAN CHECK (DeleteOnRead IN (0, 1)),
    ArchiveDirectory    VARCHAR(80) CHECK (length(ArchiveDirectory) <= 80),
    AutoArchive         BOOLEAN CHECK (AutoArchive IN (0, 1)),
    TemporaryDirectory  VARCHAR(80) CHECK (length(TemporaryDirectory) <= 80),
    AutoPurge           BOOLEAN CHECK (AutoPurge IN (0, 1)),
    PopPort             INTEGER,
    ImapPort            INTEGER,
    UseSSL              BOOLEAN CHECK (UseSSL IN (0, 1)),
    MailType            INTEGER,
    UseSPA              BOOLEAN CHECK (UseSPA IN (0, 1)),
    IMAPFolder          VARCHAR(100) CHECK (length(IMAPFolder) <= 100)
);

-- One row per device of a department.
CREATE TABLE Machines (
    SerialNumber      VARCHAR(16) NOT NULL CHECK (length(SerialNumber) <= 16),
    DepartmentID      INTEGER NOT NULL,
    ModelName         VARCHAR(16) CHECK (length(ModelName) <= 16),
    ClickChargeBW     NUMERIC(19,4),
    ClickChargeColour NUMERIC(19,4),
    DateLastCollected DATETIME CHECK (DateLastCollected GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]'),
    StandAlone        BOOLEAN CHECK (StandAlone IN (0, 1)),
    DeviceName        VARCHAR(50) CHECK (length(DeviceName) <= 50),
    MachineCode       VARCHAR(50) CHECK (length(MachineCode) <= 50),
    Location          VARCHAR(100) CHECK (length(Location) <= 100),
    CONSTRAINT PK_Machines PRIMARY KEY (DepartmentID, SerialNumber)
);

-- One row per account code (a user of the devices) of a department.
CREATE TABLE AccountCodes (
    DepartmentID INTEGER NOT NULL,
    UserName     VARCHAR(50) DEFAULT '' CHECK (length(UserName) <= 50),
    AccountCode  VARCHAR(255) NOT NULL CHECK (length(AccountCode) <= 255),
    CONSTRAINT PK_AccountCodes PRIMARY KEY (DepartmentID, AccountCode)
);

-- Per-account totals: one row per department, device and account code.
CREATE TABLE Clicks (
    DepartmentID                       INTEGER NOT NULL,
    SerialNumber                       VARCHAR(16) NOT NULL CHECK (length(SerialNumber) <= 16),
    LastReadingBW                      INTEGER DEFAULT 0,
    LastReadingColour                  INTEGER DEFAULT 0,
    DateLastCollected                  DATETIME CHECK (DateLastCollected GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]'),
    CumulativeTotalBW                  INTEGER DEFAULT 0,
    TotalBilledForBW                   INTEGER DEFAULT 0,
    BillingAmountBW                    INTEGER DEFAULT 0,
    CumulativeTotalColour              INTEGER DEFAULT 0,
    TotalBilledForColour               INTEGER DEFAULT 0,
    BillingAmountColour                INTEGER DEFAULT 0,
    BillingAmountDate                  DATETIME CHECK (BillingAmountDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]'),
    CumulativeTotal                    INTEGER DEFAULT 0,
    TotalBilledFor                     INTEGER DEFAULT 0,
    CumulativePrintsBW                 INTEGER DEFAULT 0,
    CumulativePrintsColour             INTEGER DEFAULT 0,
    CumulativeCopiesBW                 INTEGER DEFAULT 0,
    CumulativeCopiesColour             INTEGER DEFAULT 0,
    CumulativeCopiesTwoColour          INTEGER DEFAULT 0,
    CumulativeCopiesSingleColour       INTEGER DEFAULT 0,
    CumulativeScanBW                   INTEGER DEFAULT 0,
    CumulativeScanColour               INTEGER DEFAULT 0,
    CumulativeIFaxBW                   INTEGER DEFAULT 0,
    CumulativeIFaxColour               INTEGER DEFAULT 0,
    CumulativeSendFaxBW                INTEGER DEFAULT 0,
    CumulativeSendFaxColour            INTEGER DEFAULT 0,
    CumulativeReceiveFaxBW             INTEGER DEFAULT 0,
    CumulativeReceiveFaxColour         INTEGER DEFAULT 0,
    LastPrintsBW                       INTEGER DEFAULT 0,
    LastPrintsColour                   INTEGER DEFAULT 0,
    LastCopiesBW                       INTEGER DEFAULT 0,
    LastCopiesColour                   INTEGER DEFAULT 0,
    LastCopiesTwoColour                INTEGER DEFAULT 0,
    LastCopiesSingleColour             INTEGER DEFAULT 0,
    LastScanBW                         INTEGER DEFAULT 0,
    LastScanColour                     INTEGER DEFAULT 0,
    LastIFaxBW                         INTEGER DEFAULT 0,
    LastIFaxColour                     INTEGER DEFAULT 0,
    LastSendFaxBW                      INTEGER DEFAULT 0,
    LastSendFaxColour                  INTEGER DEFAULT 0,
    LastReceiveFaxBW                   INTEGER DEFAULT 0,
    LastReceiveFaxColour               INTEGER DEFAULT 0,
    CumulativeFilingPrintsBW           INTEGER DEFAULT 0,
    CumulativeFilingPrintsColour       INTEGER DEFAULT 0,
    CumulativeFilingPrintsTwoColour    INTEGER DEFAULT 0,
    CumulativeFilingPrintsSingleColour INTEGER DEFAULT 0,
    CumulativeOtherPrintsBW            INTEGER DEFAULT 0,
    CumulativeOtherPrintsColour        INTEGER DEFAULT 0,
    CumulativeScanTwoColour            INTEGER DEFAULT 0,
    CumulativeScanSingleColour         INTEGER DEFAULT 0,
    CumulativeLine1Fax                 INTEGER DEFAULT 0,
    CumulativeLine2Fax                 INTEGER DEFAULT 0,
    CumulativeIFaxSend                 INTEGER DEFAULT 0,
    CumulativeIPFaxSend                INTEGER DEFAULT 0,
    CumulativeTotalPagesBw             INTEGER DEFAULT 0,
    CumulativeTotalPagesTwoColour      INTEGER DEFAULT 0,
    CumulativeTotalPagesSingleColour   INTEGER DEFAULT 0,
    CumulativeTotalPagesColour         INTEGER DEFAULT 0,
    CumulativeCoverageBlack            INTEGER DEFAULT 0,
    CumulativeCoverageCyan             INTEGER DEFAULT 0,
    CumulativeCoverageMagenta          INTEGER DEFAULT 0,
    CumulativeCoverageYellow           INTEGER DEFAULT 0,
    LastFilingPrintsBW                 INTEGER DEFAULT 0,
    LastFilingPrintsColour             INTEGER DEFAULT 0,
    LastFilingPrintsTwoColour          INTEGER DEFAULT 0,
    LastFilingPrintsSingleColour       INTEGER DEFAULT 0,
    LastOtherPrintsBW                  INTEGER DEFAULT 0,
    LastOtherPrintsColour              INTEGER DEFAULT 0,
    LastScanTwoColour                  INTEGER DEFAULT 0,
    LastScanSingleColour               INTEGER DEFAULT 0,
    LastLine1Fax                       INTEGER DEFAULT 0,
    LastLine2Fax                       INTEGER DEFAULT 0,
    LastIFaxSend                       INTEGER DEFAULT 0,
    LastIPFaxSend                      INTEGER DEFAULT 0,
    LastTotalPagesBw                   INTEGER DEFAULT 0,
    LastTotalPagesTwoColour            INTEGER DEFAULT 0,
    LastTotalPagesSingleColour         INTEGER DEFAULT 0,
    LastTotalPagesColour               INTEGER DEFAULT 0,
    LastCoverageBlack                  INTEGER DEFAULT 0,
    LastCoverageCyan                   INTEGER DEFAULT 0,
    LastCoverageMagenta                INTEGER DEFAULT 0,
    LastCoverageYellow                 INTEGER DEFAULT 0,
    AccountCode                        VARCHAR(255) NOT NULL CHECK (length(AccountCode) <= 255),
    CONSTRAINT PK_Clicks PRIMARY KEY (DepartmentID, SerialNumber, AccountCode)
);

-- Device-level totals: one row per department and device.
CREATE TABLE MachineClicks (
    DepartmentID                       INTEGER NOT NULL,
    SerialNumber                       VARCHAR(16) NOT NULL CHECK (length(SerialNumber) <= 16),
    LastReadingBW                      INTEGER DEFAULT 0,
    LastReadingColour                  INTEGER DEFAULT 0,
    DateLastCollected                  DATETIME CHECK (DateLastCollected GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]'),
    CumulativeTotalBW                  INTEGER DEFAULT 0,
    TotalBilledForBW                   INTEGER DEFAULT 0,
    BillingAmountBW                    INTEGER DEFAULT 0,
    CumulativeTotalColour              INTEGER DEFAULT 0,
    TotalBilledForColour               INTEGER DEFAULT 0,
    BillingAmountColour                INTEGER DEFAULT 0,
    BillingAmountDate                  DATETIME CHECK (BillingAmountDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]'),
    CumulativeTotal                    INTEGER DEFAULT 0,
    TotalBilledFor                     INTEGER DEFAULT 0,
    CumulativePrintsBW                 INTEGER DEFAULT 0,
    CumulativePrintsColour             INTEGER DEFAULT 0,
    CumulativeCopiesBW                 INTEGER DEFAULT 0,
    CumulativeCopiesColour             INTEGER DEFAULT 0,
    CumulativeCopiesTwoColour          INTEGER DEFAULT 0,
    CumulativeCopiesSingleColour       INTEGER DEFAULT 0,
    CumulativeScanBW                   INTEGER DEFAULT 0,
    CumulativeScanColour               INTEGER DEFAULT 0,
    LastPrintsBW                       INTEGER DEFAULT 0,
    LastPrintsColour                   INTEGER DEFAULT 0,
    LastCopiesBW                       INTEGER DEFAULT 0,
    LastCopiesColour                   INTEGER DEFAULT 0,
    LastCopiesTwoColour                INTEGER DEFAULT 0,
    LastCopiesSingleColour             INTEGER DEFAULT 0,
    LastScanBW                         INTEGER DEFAULT 0,
    LastScanColour                     INTEGER DEFAULT 0,
    CumulativeFilingPrintsBW           INTEGER DEFAULT 0,
    CumulativeFilingPrintsColour       INTEGER DEFAULT 0,
    CumulativeFilingPrintsTwoColour    INTEGER DEFAULT 0,
    CumulativeFilingPrintsSingleColour INTEGER DEFAULT 0,
    CumulativeOtherPrintsBW            INTEGER DEFAULT 0,
    CumulativeOtherPrintsColour        INTEGER DEFAULT 0,
    CumulativeScanTwoColour            INTEGER DEFAULT 0,
    CumulativeScanSingleColour         INTEGER DEFAULT 0,
    CumulativeFaxPrint                 INTEGER DEFAULT 0,
    CumulativeIFaxPrint                INTEGER DEFAULT 0,
    CumulativeFaxSent                  INTEGER DEFAULT 0,
    CumulativeIFaxSent                 INTEGER DEFAULT 0,
    CumulativeTotalPagesBw             INTEGER DEFAULT 0,
    CumulativeTotalPagesTwoColour      INTEGER DEFAULT 0,
    CumulativeTotalPagesSingleColour   INTEGER DEFAULT 0,
    CumulativeTotalPagesColour         INTEGER DEFAULT 0,
    LastFilingPrintsBW                 INTEGER DEFAULT 0,
    LastFilingPrintsColour             INTEGER DEFAULT 0,
    LastFilingPrintsTwoColour          INTEGER DEFAULT 0,
    LastFilingPrintsSingleColour       INTEGER DEFAULT 0,
    LastOtherPrintsBW                  INTEGER DEFAULT 0,
    LastOtherPrintsColour              INTEGER DEFAULT 0,
    LastScanTwoColour                  INTEGER DEFAULT 0,
    LastScanSingleColour               INTEGER DEFAULT 0,
    LastFaxPrint                       INTEGER DEFAULT 0,
    LastIFaxPrint                      INTEGER DEFAULT 0,
    LastFaxSent                        INTEGER DEFAULT 0,
    LastIFaxSent                       INTEGER DEFAULT 0,
    LastTotalPagesBw                   INTEGER DEFAULT 0,
    LastTotalPagesTwoColour            INTEGER DEFAULT 0,
    LastTotalPagesSingleColour         INTEGER DEFAULT 0,
    LastTotalPagesColour               INTEGER DEFAULT 0,
    TotalCopies                        INTEGER DEFAULT 0,
    TotalPrints                        INTEGER DEFAULT 0,
    TotalScans                         INTEGER DEFAULT 0,
    TotalFaxes                         INTEGER DEFAULT 0,
    CONSTRAINT PK_MachineClicks PRIMARY KEY (DepartmentID, SerialNumber)
);

-- Staged readings per device and account code (all departments).
CREATE TABLE InputData (
    InputDataID              INTEGER PRIMARY KEY AUTOINCREMENT,
    DepartmentID             INTEGER,
    SerialNumber             VARCHAR(16) CHECK (length(SerialNumber) <= 16),
    ReadingDate              DATETIME CHECK (ReadingDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]'),
    ModelName                VARCHAR(16) CHECK (length(ModelName) <= 16),
    DeviceName               VARCHAR(50) CHECK (length(DeviceName) <= 50),
    MachineCode              VARCHAR(50) CHECK (length(MachineCode) <= 50),
    Location                 VARCHAR(100) CHECK (length(Location) <= 100),
    PrintsBW                 INTEGER DEFAULT 0,
    PrintsColour             INTEGER DEFAULT 0,
    CopiesBW                 INTEGER DEFAULT 0,
    CopiesColour             INTEGER DEFAULT 0,
    CopiesSingleColour       INTEGER DEFAULT 0,
    CurrentReadingBW         INTEGER DEFAULT 0,
    CurrentReadingColour     INTEGER DEFAULT 0,
    ScanBW                   INTEGER DEFAULT 0,
    ScanColour               INTEGER DEFAULT 0,
    IFaxBW                   INTEGER DEFAULT 0,
    IFaxColour               INTEGER DEFAULT 0,
    SendFaxBW                INTEGER DEFAULT 0,
    SendFaxColour            INTEGER DEFAULT 0,
    ReceiveFaxBW             INTEGER DEFAULT 0,
    ReceiveFaxColour         INTEGER DEFAULT 0,
    FilingPrintsBW           INTEGER DEFAULT 0,
    FilingPrintsColour       INTEGER DEFAULT 0,
    FilingPrintsTwoColour    INTEGER DEFAULT 0,
    FilingPrintsSingleColour INTEGER DEFAULT 0,
    OtherPrintsBW            INTEGER DEFAULT 0,
    OtherPrintsColour        INTEGER DEFAULT 0,
    Line1Fax                 INTEGER DEFAULT 0,
    Line2Fax                 INTEGER DEFAULT 0,
    IFaxSend                 INTEGER DEFAULT 0,
    IPFaxSend                INTEGER DEFAULT 0,
    TotalPagesBw             INTEGER DEFAULT 0,
    TotalPagesTwoColour      INTEGER DEFAULT 0,
    TotalPagesColour         INTEGER DEFAULT 0,
    CoverageBlack            INTEGER DEFAULT 0,
    CoverageCyan             INTEGER DEFAULT 0,
    CoverageMagenta          INTEGER DEFAULT 0,
    CoverageYellow           INTEGER DEFAULT 0,
    ScanTwoColour            INTEGER DEFAULT 0,
    ScanSingleColour         INTEGER DEFAULT 0,
    CopiesTwoColour          INTEGER DEFAULT 0,
    TotalPagesSingleColour   INTEGER DEFAULT 0,
    AccountCode              VARCHAR(255) CHECK (length(AccountCode) <= 255),
    RunKey                   INTEGER
);

-- Staged device-level readings (all departments).
CREATE TABLE MachineInputData (
    InputDataID              INTEGER PRIMARY KEY AUTOINCREMENT,
    DepartmentID             INTEGER,
    SerialNumber             VARCHAR(16) CHECK (length(SerialNumber) <= 16),
    CurrentReadingBW         INTEGER DEFAULT 0,
    CurrentReadingColour     INTEGER DEFAULT 0,
    ReadingDate              DATETIME CHECK (ReadingDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]'),
    ModelName                VARCHAR(16) CHECK (length(ModelName) <= 16),
    DeviceName               VARCHAR(50) CHECK (length(DeviceName) <= 50),
    MachineCode              VARCHAR(50) CHECK (length(MachineCode) <= 50),
    Location                 VARCHAR(100) CHECK (length(Location) <= 100),
    PrintsBW                 INTEGER DEFAULT 0,
    PrintsColour             INTEGER DEFAULT 0,
    CopiesBW                 INTEGER DEFAULT 0,
    CopiesColour             INTEGER DEFAULT 0,
    CopiesSingleColour       INTEGER DEFAULT 0,
    CopiesTwoColour          INTEGER DEFAULT 0,
    ScanBW                   INTEGER DEFAULT 0,
    ScanColour               INTEGER DEFAULT 0,
    FilingPrintsBW           INTEGER DEFAULT 0,
    FilingPrintsColour       INTEGER DEFAULT 0,
    FilingPrintsTwoColour    INTEGER DEFAULT 0,
    FilingPrintsSingleColour INTEGER DEFAULT 0,
    OtherPrintsBW            INTEGER DEFAULT 0,
    OtherPrintsColour        INTEGER DEFAULT 0,
    ScanTwoColour            INTEGER DEFAULT 0,
    ScanSingleColour         INTEGER DEFAULT 0,
    FaxPrint                 INTEGER DEFAULT 0,
    IFaxPrint                INTEGER DEFAULT 0,
    FaxSent                  INTEGER DEFAULT 0,
    IFaxSent                 INTEGER DEFAULT 0,
    RunKey                   INTEGER
);

-- Readings typed in for one stand-alone device during manual entry.
CREATE TABLE StandAloneData (
    StandAloneDataID     INTEGER PRIMARY KEY AUTOINCREMENT,
    DepartmentID         INTEGER,
    SerialNumber         VARCHAR(16) CHECK (length(SerialNumber) <= 16),
    ReadingDate          DATETIME CHECK (ReadingDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]'),
    ModelName            VARCHAR(16) CHECK (length(ModelName) <= 16),
    DeviceName           VARCHAR(50) CHECK (length(DeviceName) <= 50),
    MachineCode          VARCHAR(12) CHECK (length(MachineCode) <= 12),
    Location             VARCHAR(100) CHECK (length(Location) <= 100),
    CurrentReadingBW     INTEGER DEFAULT 0,
    CurrentReadingColour INTEGER DEFAULT 0,
    AccountCode          VARCHAR(255) CHECK (length(AccountCode) <= 255),
    RunKey               INTEGER
);

-- One row per run (a collection of one department, a manual entry) that stages readings: its
-- RunKey marks its rows in InputData, MachineInputData and StandAloneData. A run that lives holds
-- a session lock named after its key (PostgreSQL, SQL Server) or renews LeaseExpires (SQLite:
-- milliseconds since 1970 UTC); rows of a run that no longer lives go to the next run of their
-- department.
CREATE TABLE StagingRuns (
    RunKey       INTEGER PRIMARY KEY AUTOINCREMENT,
    DepartmentID INTEGER,
    LeaseExpires BIGINT
);

-- One row per account code and device each time a department is billed. No key.
CREATE TABLE BillingHistory (
    AccountCode           VARCHAR(255) CHECK (length(AccountCode) <= 255),
    DepartmentID          INTEGER,
    SerialNumber          VARCHAR(16) CHECK (length(SerialNumber) <= 16),
    AmountBilledForBW     NUMERIC(19,4),
    AmountBilledForColour NUMERIC(19,4),
    BillingDate           DATETIME CHECK (BillingDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]'),
    AmountBilledForTotal  NUMERIC(19,4)
);

-- Named groups of account codes of a department.
CREATE TABLE Groups (
    GroupID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name         VARCHAR(50) CHECK (length(Name) <= 50),
    DepartmentID INTEGER
);

-- One row per account code in a group.
CREATE TABLE GroupMembers (
    GroupMemberID         INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupID               INTEGER,
    AccountCode           VARCHAR(255) CHECK (length(AccountCode) <= 255),
    AccountCodeDepartment INTEGER
);

-- Lookups by key: the staged update-or-insert of the decoder, the support views, the billing
-- history of one account code and the memberships of a group.
CREATE INDEX IX_InputData_Key ON InputData (DepartmentID, SerialNumber, AccountCode);

CREATE INDEX IX_MachineInputData_Key ON MachineInputData (DepartmentID, SerialNumber);

CREATE INDEX IX_InputData_Run ON InputData (RunKey, DepartmentID);

CREATE INDEX IX_MachineInputData_Run ON MachineInputData (RunKey, DepartmentID);

CREATE INDEX IX_StandAloneData_Run ON StandAloneData (RunKey, DepartmentID);

CREATE INDEX IX_BillingHistory_Account ON BillingHistory (DepartmentID, AccountCode, BillingDate);

CREATE INDEX IX_GroupMembers_Group ON GroupMembers (GroupID, AccountCodeDepartment, AccountCode);

-- Account-level export source: every Clicks row whose device and account code exist.
CREATE VIEW ExportClicks AS
SELECT C.*,
       A.UserName,
       CAST(strftime('%m', C.BillingAmountDate) AS INTEGER) AS BillingAmountMonth,
       C.BillingAmountDate AS BillingAmountMonthName,
       CAST(strftime('%Y', C.BillingAmountDate) AS INTEGER) AS BillingAmountYear,
       M.ClickChargeBW,
       M.ClickChargeColour,
       M.DeviceName,
       M.ModelName,
       C.CumulativeTotalBW * M.ClickChargeBW AS TotalCostBW,
       C.BillingAmountBW * M.ClickChargeBW AS BillingTotalCostBW,
       C.TotalBilledForBW * M.ClickChargeBW AS BilledTotalCostBW,
       C.CumulativeTotalColour * M.ClickChargeColour AS TotalCostColour,
       C.BillingAmountColour * M.ClickChargeColour AS BillingTotalCostColour,
       C.TotalBilledForColour * M.ClickChargeColour AS BilledTotalCostColour,
       C.CumulativeTotalBW * M.ClickChargeBW + C.CumulativeTotalColour * M.ClickChargeColour AS TotalCost,
       C.BillingAmountBW * M.ClickChargeBW + C.BillingAmountColour * M.ClickChargeColour AS BillingCost,
       C.TotalBilledForBW * M.ClickChargeBW + C.TotalBilledForColour * M.ClickChargeColour AS BilledCost
FROM AccountCodes A
INNER JOIN Clicks C ON C.DepartmentID = A.DepartmentID AND C.AccountCode = A.AccountCode
INNER JOIN Machines M ON C.DepartmentID = M.DepartmentID AND C.SerialNumber = M.SerialNumber;

-- Device-level export source: one row per MachineClicks row.
CREATE VIEW ExportMachineClicks AS
SELECT MC.*,
       M.ModelName,
       M.DeviceName,
       M.Location,
       M.MachineCode,
       M.ClickChargeBW,
       M.ClickChargeColour,
       CAST(strftime('%m', MC.BillingAmountDate) AS INTEGER) AS BillingAmountMonth,
       MC.BillingAmountDate AS BillingAmountMonthName,
       CAST(strftime('%Y', MC.BillingAmountDate) AS INTEGER) AS BillingAmountYear
FROM MachineClicks MC
LEFT JOIN Machines M ON M.DepartmentID = MC.DepartmentID AND M.SerialNumber = MC.SerialNumber;

-- Staged devices (per department) that have no Machines row yet; each pair once.
CREATE VIEW TestMachines AS
SELECT I.SerialNumber, I.DepartmentID, MIN(I.ModelName) AS ModelName, I.RunKey
FROM InputData I
WHERE I.SerialNumber IS NOT NULL AND I.DepartmentID IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM Machines M
                  WHERE M.DepartmentID = I.DepartmentID AND M.SerialNumber = I.SerialNumber)
GROUP BY I.RunKey, I.DepartmentID, I.SerialNumber;

-- The same over the staged device-level readings.
CREATE VIEW MachineTestMachines AS
SELECT I.SerialNumber, I.DepartmentID, MIN(I.ModelName) AS ModelName, I.RunKey
FROM MachineInputData I
WHERE I.SerialNumber IS NOT NULL AND I.DepartmentID IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM Machines M
                  WHERE M.DepartmentID = I.DepartmentID AND M.SerialNumber = I.SerialNumber)
GROUP BY I.RunKey, I.DepartmentID, I.SerialNumber;

-- Staged account codes (per department) without an AccountCodes row; each pair once.
CREATE VIEW TestAccountCodes AS
SELECT I.AccountCode, I.DepartmentID, I.RunKey
FROM InputData I
WHERE I.AccountCode IS NOT NULL AND I.DepartmentID IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM AccountCodes A
                  WHERE A.DepartmentID = I.DepartmentID AND A.AccountCode = I.AccountCode)
GROUP BY I.RunKey, I.DepartmentID, I.AccountCode;

-- Staged (department, device, account code) triples without a Clicks row; each once.
CREATE VIEW TestClicks AS
SELECT I.SerialNumber, I.DepartmentID, I.AccountCode, I.RunKey
FROM InputData I
WHERE I.SerialNumber IS NOT NULL AND I.DepartmentID IS NOT NULL AND I.AccountCode IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM Clicks C
                  WHERE C.DepartmentID = I.DepartmentID AND C.SerialNumber = I.SerialNumber
                    AND C.AccountCode = I.AccountCode)
GROUP BY I.RunKey, I.DepartmentID, I.SerialNumber, I.AccountCode;

-- Staged devices without a MachineClicks row; each pair once.
CREATE VIEW MachineTestClicks AS
SELECT I.SerialNumber, I.DepartmentID, I.RunKey
FROM MachineInputData I
WHERE I.SerialNumber IS NOT NULL AND I.DepartmentID IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM MachineClicks MC
                  WHERE MC.DepartmentID = I.DepartmentID AND MC.SerialNumber = I.SerialNumber)
GROUP BY I.RunKey, I.DepartmentID, I.SerialNumber;
