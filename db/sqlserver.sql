-- Quelt database schema for Microsoft SQL Server (production).
-- Run once against an empty database (for example with sqlcmd -i sqlserver.sql); the programs never
-- create tables. Kept parallel to sqlite.sql and postgresql.sql: same tables, columns, order and defaults.
--
-- SQL Server specifics:
--   * Text is NVARCHAR (Unicode). Serial numbers and account codes carry a case-sensitive collation,
--     so that keys compare exactly, as on the other engines.
--   * Money is DECIMAL(19,4) (exact); date-times are DATETIME2(3) (naive wall clock, milliseconds kept).
--   * Views must start their batch: statements are separated by GO lines.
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
    DepartmentID        INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    Name                NVARCHAR(50),
    MailBoxID           NVARCHAR(50),
    Password            NVARCHAR(20),
    MailServer          NVARCHAR(100),
    DefaultChargeBW     DECIMAL(19,4),
    DefaultChargeColour DECIMAL(19,4),
    DeleteOnRead        BIT,
    ArchiveDirectory    NVARCHAR(80),
    AutoArchive         BIT,
    TemporaryDirectory  NVARCHAR(80),
    AutoPurge           BIT,
    PopPort             INT,
    ImapPort            INT,
    UseSSL              BIT,
    MailType            INT,
    UseSPA              BIT,
    IMAPFolder          NVARCHAR(100)
)
GO

-- One row per device of a department.
CREATE TABLE Machines (
    SerialNumber      NVARCHAR(16) COLLATE Latin1_General_100_CS_AS NOT NULL,
    DepartmentID      INT NOT NULL,
    ModelName         NVARCHAR(16),
    ClickChargeBW     DECIMAL(19,4),
    ClickChargeColour DECIMAL(19,4),
    DateLastCollected DATETIME2(3),
    StandAlone        BIT,
    DeviceName        NVARCHAR(50),
    MachineCode       NVARCHAR(50),
    Location          NVARCHAR(100),
    CONSTRAINT PK_Machines PRIMARY KEY (DepartmentID, SerialNumber)
)
GO

-- One row per account code (a user of the devices) of a department.
CREATE TABLE AccountCodes (
    DepartmentID INT NOT NULL,
    UserName     NVARCHAR(50) DEFAULT N'',
    AccountCode  NVARCHAR(255) COLLATE Latin1_General_100_CS_AS NOT NULL,
    CONSTRAINT PK_AccountCodes PRIMARY KEY (DepartmentID, AccountCode)
)
GO

-- Per-account totals: one row per department, device and account code.
CREATE TABLE Clicks (
    DepartmentID                       INT NOT NULL,
    SerialNumber                       NVARCHAR(16) COLLATE Latin1_General_100_CS_AS NOT NULL,
    LastReadingBW                      INT DEFAULT 0,
    LastReadingColour                  INT DEFAULT 0,
    DateLastCollected                  DATETIME2(3),
    CumulativeTotalBW                  INT DEFAULT 0,
    TotalBilledForBW                   INT DEFAULT 0,
    BillingAmountBW                    INT DEFAULT 0,
    CumulativeTotalColour              INT DEFAULT 0,
    TotalBilledForColour               INT DEFAULT 0,
    BillingAmountColour                INT DEFAULT 0,
    BillingAmountDate                  DATETIME2(3),
    CumulativeTotal                    INT DEFAULT 0,
    TotalBilledFor                     INT DEFAULT 0,
    CumulativePrintsBW                 INT DEFAULT 0,
    CumulativePrintsColour             INT DEFAULT 0,
    CumulativeCopiesBW                 INT DEFAULT 0,
    CumulativeCopiesColour             INT DEFAULT 0,
    CumulativeCopiesTwoColour          INT DEFAULT 0,
    CumulativeCopiesSingleColour       INT DEFAULT 0,
    CumulativeScanBW                   INT DEFAULT 0,
    CumulativeScanColour               INT DEFAULT 0,
    CumulativeIFaxBW                   INT DEFAULT 0,
    CumulativeIFaxColour               INT DEFAULT 0,
    CumulativeSendFaxBW                INT DEFAULT 0,
    CumulativeSendFaxColour            INT DEFAULT 0,
    CumulativeReceiveFaxBW             INT DEFAULT 0,
    CumulativeReceiveFaxColour         INT DEFAULT 0,
    LastPrintsBW                       INT DEFAULT 0,
    LastPrintsColour                   INT DEFAULT 0,
    LastCopiesBW                       INT DEFAULT 0,
    LastCopiesColour                   INT DEFAULT 0,
    LastCopiesTwoColour                INT DEFAULT 0,
    LastCopiesSingleColour             INT DEFAULT 0,
    LastScanBW                         INT DEFAULT 0,
    LastScanColour                     INT DEFAULT 0,
    LastIFaxBW                         INT DEFAULT 0,
    LastIFaxColour                     INT DEFAULT 0,
    LastSendFaxBW                      INT DEFAULT 0,
    LastSendFaxColour                  INT DEFAULT 0,
    LastReceiveFaxBW                   INT DEFAULT 0,
    LastReceiveFaxColour               INT DEFAULT 0,
    CumulativeFilingPrintsBW           INT DEFAULT 0,
    CumulativeFilingPrintsColour       INT DEFAULT 0,
    CumulativeFilingPrintsTwoColour    INT DEFAULT 0,
    CumulativeFilingPrintsSingleColour INT DEFAULT 0,
    CumulativeOtherPrintsBW            INT DEFAULT 0,
    CumulativeOtherPrintsColour        INT DEFAULT 0,
    CumulativeScanTwoColour            INT DEFAULT 0,
    CumulativeScanSingleColour         INT DEFAULT 0,
    CumulativeLine1Fax                 INT DEFAULT 0,
    CumulativeLine2Fax                 INT DEFAULT 0,
    CumulativeIFaxSend                 INT DEFAULT 0,
    CumulativeIPFaxSend                INT DEFAULT 0,
    CumulativeTotalPagesBw             INT DEFAULT 0,
    CumulativeTotalPagesTwoColour      INT DEFAULT 0,
    CumulativeTotalPagesSingleColour   INT DEFAULT 0,
    CumulativeTotalPagesColour         INT DEFAULT 0,
    CumulativeCoverageBlack            INT DEFAULT 0,
    CumulativeCoverageCyan             INT DEFAULT 0,
    CumulativeCoverageMagenta          INT DEFAULT 0,
    CumulativeCoverageYellow           INT DEFAULT 0,
    LastFilingPrintsBW                 INT DEFAULT 0,
    LastFilingPrintsColour             INT DEFAULT 0,
    LastFilingPrintsTwoColour          INT DEFAULT 0,
    LastFilingPrintsSingleColour       INT DEFAULT 0,
    LastOtherPrintsBW                  INT DEFAULT 0,
    LastOtherPrintsColour              INT DEFAULT 0,
    LastScanTwoColour                  INT DEFAULT 0,
    LastScanSingleColour               INT DEFAULT 0,
    LastLine1Fax                       INT DEFAULT 0,
    LastLine2Fax                       INT DEFAULT 0,
    LastIFaxSend                       INT DEFAULT 0,
    LastIPFaxSend                      INT DEFAULT 0,
    LastTotalPagesBw                   INT DEFAULT 0,
    LastTotalPagesTwoColour            INT DEFAULT 0,
    LastTotalPagesSingleColour         INT DEFAULT 0,
    LastTotalPagesColour               INT DEFAULT 0,
    LastCoverageBlack                  INT DEFAULT 0,
    LastCoverageCyan                   INT DEFAULT 0,
    LastCoverageMagenta                INT DEFAULT 0,
    LastCoverageYellow                 INT DEFAULT 0,
    AccountCode                        NVARCHAR(255) COLLATE Latin1_General_100_CS_AS NOT NULL,
    CONSTRAINT PK_Clicks PRIMARY KEY (DepartmentID, SerialNumber, AccountCode)
)
GO

-- Device-level totals: one row per department and device.
CREATE TABLE MachineClicks (
    DepartmentID                       INT NOT NULL,
    SerialNumber                       NVARCHAR(16) COLLATE Latin1_General_100_CS_AS NOT NULL,
    LastReadingBW                      INT DEFAULT 0,
    LastReadingColour                  INT DEFAULT 0,
    DateLastCollected                  DATETIME2(3),
    CumulativeTotalBW                  INT DEFAULT 0,
    TotalBilledForBW                   INT DEFAULT 0,
    BillingAmountBW                    INT DEFAULT 0,
    CumulativeTotalColour              INT DEFAULT 0,
    TotalBilledForColour               INT DEFAULT 0,
    BillingAmountColour                INT DEFAULT 0,
    BillingAmountDate                  DATETIME2(3),
    CumulativeTotal                    INT DEFAULT 0,
    TotalBilledFor                     INT DEFAULT 0,
    CumulativePrintsBW                 INT DEFAULT 0,
    CumulativePrintsColour             INT DEFAULT 0,
    CumulativeCopiesBW                 INT DEFAULT 0,
    CumulativeCopiesColour             INT DEFAULT 0,
    CumulativeCopiesTwoColour          INT DEFAULT 0,
    CumulativeCopiesSingleColour       INT DEFAULT 0,
    CumulativeScanBW                   INT DEFAULT 0,
    CumulativeScanColour               INT DEFAULT 0,
    LastPrintsBW                       INT DEFAULT 0,
    LastPrintsColour                   INT DEFAULT 0,
    LastCopiesBW                       INT DEFAULT 0,
    LastCopiesColour                   INT DEFAULT 0,
    LastCopiesTwoColour                INT DEFAULT 0,
    LastCopiesSingleColour             INT DEFAULT 0,
    LastScanBW                         INT DEFAULT 0,
    LastScanColour                     INT DEFAULT 0,
    CumulativeFilingPrintsBW           INT DEFAULT 0,
    CumulativeFilingPrintsColour       INT DEFAULT 0,
    CumulativeFilingPrintsTwoColour    INT DEFAULT 0,
    CumulativeFilingPrintsSingleColour INT DEFAULT 0,
    CumulativeOtherPrintsBW            INT DEFAULT 0,
    CumulativeOtherPrintsColour        INT DEFAULT 0,
    CumulativeScanTwoColour            INT DEFAULT 0,
    CumulativeScanSingleColour         INT DEFAULT 0,
    CumulativeFaxPrint                 INT DEFAULT 0,
    CumulativeIFaxPrint                INT DEFAULT 0,
    CumulativeFaxSent                  INT DEFAULT 0,
    CumulativeIFaxSent                 INT DEFAULT 0,
    CumulativeTotalPagesBw             INT DEFAULT 0,
    CumulativeTotalPagesTwoColour      INT DEFAULT 0,
    CumulativeTotalPagesSingleColour   INT DEFAULT 0,
    CumulativeTotalPagesColour         INT DEFAULT 0,
    LastFilingPrintsBW                 INT DEFAULT 0,
    LastFilingPrintsColour             INT DEFAULT 0,
    LastFilingPrintsTwoColour          INT DEFAULT 0,
    LastFilingPrintsSingleColour       INT DEFAULT 0,
    LastOtherPrintsBW                  INT DEFAULT 0,
    LastOtherPrintsColour              INT DEFAULT 0,
    LastScanTwoColour                  INT DEFAULT 0,
    LastScanSingleColour               INT DEFAULT 0,
    LastFaxPrint                       INT DEFAULT 0,
    LastIFaxPrint                      INT DEFAULT 0,
    LastFaxSent                        INT DEFAULT 0,
    LastIFaxSent                       INT DEFAULT 0,
    LastTotalPagesBw                   INT DEFAULT 0,
    LastTotalPagesTwoColour            INT DEFAULT 0,
    LastTotalPagesSingleColour         INT DEFAULT 0,
    LastTotalPagesColour               INT DEFAULT 0,
    TotalCopies                        INT DEFAULT 0,
    TotalPrints                        INT DEFAULT 0,
    TotalScans                         INT DEFAULT 0,
    TotalFaxes                         INT DEFAULT 0,
    CONSTRAINT PK_MachineClicks PRIMARY KEY (DepartmentID, SerialNumber)
)
GO

-- Staged readings per device and account code (all departments).
CREATE TABLE InputData (
    InputDataID              INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    DepartmentID             INT,
    SerialNumber             NVARCHAR(16) COLLATE Latin1_General_100_CS_AS,
    ReadingDate              DATETIME2(3),
    ModelName                NVARCHAR(16),
    DeviceName               NVARCHAR(50),
    MachineCode              NVARCHAR(50),
    Location                 NVARCHAR(100),
    PrintsBW                 INT DEFAULT 0,
    PrintsColour             INT DEFAULT 0,
    CopiesBW                 INT DEFAULT 0,
    CopiesColour             INT DEFAULT 0,
    CopiesSingleColour       INT DEFAULT 0,
    CurrentReadingBW         INT DEFAULT 0,
    CurrentReadingColour     INT DEFAULT 0,
    ScanBW                   INT DEFAULT 0,
    ScanColour               INT DEFAULT 0,
    IFaxBW                   INT DEFAULT 0,
    IFaxColour               INT DEFAULT 0,
    SendFaxBW                INT DEFAULT 0,
    SendFaxColour            INT DEFAULT 0,
    ReceiveFaxBW             INT DEFAULT 0,
    ReceiveFaxColour         INT DEFAULT 0,
    FilingPrintsBW           INT DEFAULT 0,
    FilingPrintsColour       INT DEFAULT 0,
    FilingPrintsTwoColour    INT DEFAULT 0,
    FilingPrintsSingleColour INT DEFAULT 0,
    OtherPrintsBW            INT DEFAULT 0,
    OtherPrintsColour        INT DEFAULT 0,
    Line1Fax                 INT DEFAULT 0,
    Line2Fax                 INT DEFAULT 0,
    IFaxSend                 INT DEFAULT 0,
    IPFaxSend                INT DEFAULT 0,
    TotalPagesBw             INT DEFAULT 0,
    TotalPagesTwoColour      INT DEFAULT 0,
    TotalPagesColour         INT DEFAULT 0,
    CoverageBlack            INT DEFAULT 0,
    CoverageCyan             INT DEFAULT 0,
    CoverageMagenta          INT DEFAULT 0,
    CoverageYellow           INT DEFAULT 0,
    ScanTwoColour            INT DEFAULT 0,
    ScanSingleColour         INT DEFAULT 0,
    CopiesTwoColour          INT DEFAULT 0,
    TotalPagesSingleColour   INT DEFAULT 0,
    AccountCode              NVARCHAR(255) COLLATE Latin1_General_100_CS_AS,
    RunKey                   INT
)
GO

-- Staged device-level readings (all departments).
CREATE TABLE MachineInputData (
    InputDataID              INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    DepartmentID             INT,
    SerialNumber             NVARCHAR(16) COLLATE Latin1_General_100_CS_AS,
    CurrentReadingBW         INT DEFAULT 0,
    CurrentReadingColour     INT DEFAULT 0,
    ReadingDate              DATETIME2(3),
    ModelName                NVARCHAR(16),
    DeviceName               NVARCHAR(50),
    MachineCode              NVARCHAR(50),
    Location                 NVARCHAR(100),
    PrintsBW                 INT DEFAULT 0,
    PrintsColour             INT DEFAULT 0,
    CopiesBW                 INT DEFAULT 0,
    CopiesColour             INT DEFAULT 0,
    CopiesSingleColour       INT DEFAULT 0,
    CopiesTwoColour          INT DEFAULT 0,
    ScanBW                   INT DEFAULT 0,
    ScanColour               INT DEFAULT 0,
    FilingPrintsBW           INT DEFAULT 0,
    FilingPrintsColour       INT DEFAULT 0,
    FilingPrintsTwoColour    INT DEFAULT 0,
    FilingPrintsSingleColour INT DEFAULT 0,
    OtherPrintsBW            INT DEFAULT 0,
    OtherPrintsColour        INT DEFAULT 0,
    ScanTwoColour            INT DEFAULT 0,
    ScanSingleColour         INT DEFAULT 0,
    FaxPrint                 INT DEFAULT 0,
    IFaxPrint                INT DEFAULT 0,
    FaxSent                  INT DEFAULT 0,
    IFaxSent                 INT DEFAULT 0,
    RunKey                   INT
)
GO

-- Readings typed in for one stand-alone device during manual entry.
CREATE TABLE StandAloneData (
    StandAloneDataID     INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    DepartmentID         INT,
    SerialNumber         NVARCHAR(16) COLLATE Latin1_General_100_CS_AS,
    ReadingDate          DATETIME2(3),
    ModelName            NVARCHAR(16),
    DeviceName           NVARCHAR(50),
    MachineCode          NVARCHAR(12),
    Location             NVARCHAR(100),
    CurrentReadingBW     INT DEFAULT 0,
    CurrentReadingColour INT DEFAULT 0,
    AccountCode          NVARCHAR(255) COLLATE Latin1_General_100_CS_AS,
    RunKey               INT
)
GO

-- One row per run (a collection of one department, a manual entry) that stages readings: its
-- RunKey marks its rows in InputData, MachineInputData and StandAloneData. A run that lives holds
-- a session lock named after its key (PostgreSQL, SQL Server) or renews LeaseExpires (SQLite:
-- milliseconds since 1970 UTC); rows of a run that no longer lives go to the next run of their
-- department.
CREATE TABLE StagingRuns (
    RunKey       INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    DepartmentID INT,
    LeaseExpires BIGINT
)
GO

-- One row per account code and device each time a department is billed. No key.
CREATE TABLE BillingHistory (
    AccountCode           NVARCHAR(255) COLLATE Latin1_General_100_CS_AS,
    DepartmentID          INT,
    SerialNumber          NVARCHAR(16) COLLATE Latin1_General_100_CS_AS,
    AmountBilledForBW     DECIMAL(19,4),
    AmountBilledForColour DECIMAL(19,4),
    BillingDate           DATETIME2(3),
    AmountBilledForTotal  DECIMAL(19,4)
)
GO

-- Named groups of account codes of a department.
CREATE TABLE Groups (
    GroupID      INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    Name         NVARCHAR(50),
    DepartmentID INT
)
GO

-- One row per account code in a group.
CREATE TABLE GroupMembers (
    GroupMemberID         INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
    GroupID               INT,
    AccountCode           NVARCHAR(255) COLLATE Latin1_General_100_CS_AS,
    AccountCodeDepartment INT
)
GO

-- Lookups by key: the staged update-or-insert of the decoder, the support views, the billing
-- history of one account code and the memberships of a group.
CREATE INDEX IX_InputData_Key ON InputData (DepartmentID, SerialNumber, AccountCode)
GO

CREATE INDEX IX_MachineInputData_Key ON MachineInputData (DepartmentID, SerialNumber)
GO

CREATE INDEX IX_InputData_Run ON InputData (RunKey, DepartmentID)
GO

CREATE INDEX IX_MachineInputData_Run ON MachineInputData (RunKey, DepartmentID)
GO

CREATE INDEX IX_StandAloneData_Run ON StandAloneData (RunKey, DepartmentID)
GO

CREATE INDEX IX_BillingHistory_Account ON BillingHistory (DepartmentID, AccountCode, BillingDate)
GO

CREATE INDEX IX_GroupMembers_Group ON GroupMembers (GroupID, AccountCodeDepartment, AccountCode)
GO

-- Account-level export source: every Clicks row whose device and account code exist.
CREATE VIEW ExportClicks AS
SELECT C.*,
       A.UserName,
       MONTH(C.BillingAmountDate) AS BillingAmountMonth,
       C.BillingAmountDate AS BillingAmountMonthName,
       YEAR(C.BillingAmountDate) AS BillingAmountYear,
       M.ClickChargeBW,
       M.ClickChargeColour,
       M.DeviceName,
       M.ModelName,
       CAST(C.CumulativeTotalBW * M.ClickChargeBW AS DECIMAL(19,4)) AS TotalCostBW,
       CAST(C.BillingAmountBW * M.ClickChargeBW AS DECIMAL(19,4)) AS BillingTotalCostBW,
       CAST(C.TotalBilledForBW * M.ClickChargeBW AS DECIMAL(19,4)) AS BilledTotalCostBW,
       CAST(C.CumulativeTotalColour * M.ClickChargeColour AS DECIMAL(19,4)) AS TotalCostColour,
       CAST(C.BillingAmountColour * M.ClickChargeColour AS DECIMAL(19,4)) AS BillingTotalCostColour,
       CAST(C.TotalBilledForColour * M.ClickChargeColour AS DECIMAL(19,4)) AS BilledTotalCostColour,
       CAST(C.CumulativeTotalBW * M.ClickChargeBW + C.CumulativeTotalColour * M.ClickChargeColour AS DECIMAL(19,4)) AS TotalCost,
       CAST(C.BillingAmountBW * M.ClickChargeBW + C.BillingAmountColour * M.ClickChargeColour AS DECIMAL(19,4)) AS BillingCost,
       CAST(C.TotalBilledForBW * M.ClickChargeBW + C.TotalBilledForColour * M.ClickChargeColour AS DECIMAL(19,4)) AS BilledCost
FROM AccountCodes A
INNER JOIN Clicks C ON C.DepartmentID = A.DepartmentID AND C.AccountCode = A.AccountCode
INNER JOIN Machines M ON C.DepartmentID = M.DepartmentID AND C.SerialNumber = M.SerialNumber
GO

-- Device-level export source: one row per MachineClicks row.
CREATE VIEW ExportMachineClicks AS
SELECT MC.*,
       M.ModelName,
       M.DeviceName,
       M.Location,
       M.MachineCode,
       M.ClickChargeBW,
       M.ClickChargeColour,
       MONTH(MC.BillingAmountDate) AS BillingAmountMonth,
       MC.BillingAmountDate AS BillingAmountMonthName,
       YEAR(MC.BillingAmountDate) AS BillingAmountYear
FROM MachineClicks MC
LEFT JOIN Machines M ON M.DepartmentID = MC.DepartmentID AND M.SerialNumber = MC.SerialNumber
GO

-- Staged devices (per department) that have no Machines row yet; each pair once.
CREATE VIEW TestMachines AS
SELECT I.SerialNumber, I.DepartmentID, MIN(I.ModelName) AS ModelName, I.RunKey
FROM InputData I
WHERE I.SerialNumber IS NOT NULL AND I.DepartmentID IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM Machines M
                  WHERE M.DepartmentID = I.DepartmentID AND M.SerialNumber = I.SerialNumber)
GROUP BY I.RunKey, I.DepartmentID, I.SerialNumber
GO

-- The same over the staged device-level readings.
CREATE VIEW MachineTestMachines AS
SELECT I.SerialNumber, I.DepartmentID, MIN(I.ModelName) AS ModelName, I.RunKey
FROM MachineInputData I
WHERE I.SerialNumber IS NOT NULL AND I.DepartmentID IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM Machines M
                  WHERE M.DepartmentID = I.DepartmentID AND M.SerialNumber = I.SerialNumber)
GROUP BY I.RunKey, I.DepartmentID, I.SerialNumber
GO

-- Staged account codes (per department) without an AccountCodes row; each pair once.
CREATE VIEW TestAccountCodes AS
SELECT I.AccountCode, I.DepartmentID, I.RunKey
FROM InputData I
WHERE I.AccountCode IS NOT NULL AND I.DepartmentID IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM AccountCodes A
                  WHERE A.DepartmentID = I.DepartmentID AND A.AccountCode = I.AccountCode)
GROUP BY I.RunKey, I.DepartmentID, I.AccountCode
GO

-- Staged (department, device, account code) triples without a Clicks row; each once.
CREATE VIEW TestClicks AS
SELECT I.SerialNumber, I.DepartmentID, I.AccountCode, I.RunKey
FROM InputData I
WHERE I.SerialNumber IS NOT NULL AND I.DepartmentID IS NOT NULL AND I.AccountCode IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM Clicks C
                  WHERE C.DepartmentID = I.DepartmentID AND C.SerialNumber = I.SerialNumber
                    AND C.AccountCode = I.AccountCode)
GROUP BY I.RunKey, I.DepartmentID, I.SerialNumber, I.AccountCode
GO

-- Staged devices without a MachineClicks row; each pair once.
CREATE VIEW MachineTestClicks AS
SELECT I.SerialNumber, I.DepartmentID, I.RunKey
FROM MachineInputData I
WHERE I.SerialNumber IS NOT NULL AND I.DepartmentID IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM MachineClicks MC
                  WHERE MC.DepartmentID = I.DepartmentID AND MC.SerialNumber = I.SerialNumber)
GROUP BY I.RunKey, I.DepartmentID, I.SerialNumber
GO
