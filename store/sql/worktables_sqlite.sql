-- Work tables of the report (SQLite, the embedded demo and test databases).
-- TEMP_TEVRA1 holds the detail rows of every report, TEMP_TEVRA the grouped report rows;
-- both are keyed by the report number IDPOR. Text columns keep their declared width
-- VARCHAR2(n): the store layer reads n from the declared type and cuts longer text.
-- Numbers are FLOAT (REAL affinity), DATUM is a date-time as ISO text.

CREATE TABLE TEMP_TEVRA1 (
    DATUM           DATE,
    IDPOR           INTEGER,
    K11             VARCHAR2(10),
    K12             VARCHAR2(15),
    K13             VARCHAR2(10),
    K14             VARCHAR2(3),
    K15             VARCHAR2(3),
    K16             VARCHAR2(90),
    K17             VARCHAR2(15),
    K18             VARCHAR2(7),
    K21             VARCHAR2(3),
    K22             VARCHAR2(90),
    K23             VARCHAR2(15),
    K24             VARCHAR2(7),
    K25             VARCHAR2(12),
    K26             VARCHAR2(60),
    K27             VARCHAR2(6),
    K28             FLOAT,
    K29             VARCHAR2(10),
    K210            FLOAT,
    K31             FLOAT,
    K32             FLOAT,
    K33             FLOAT,
    K34             FLOAT,
    K35             FLOAT,
    K36             FLOAT,
    K37             FLOAT,
    K38             FLOAT,
    K39             FLOAT,
    K310            FLOAT,
    K311            FLOAT,
    ZACLOT          FLOAT,
    K312            FLOAT,
    K313            VARCHAR2(3),
    K314            VARCHAR2(10),
    SFOSB           INTEGER,
    SFVP            INTEGER,
    IDPOG           INTEGER,
    SFSOS           VARCHAR2(1),
    SEKTORIZACIJA   VARCHAR2(10),
    OBLIKA          VARCHAR2(10),
    CTRL            INTEGER
);

CREATE TABLE TEMP_TEVRA (
    DATUM           DATE,
    IDPOR           INTEGER,
    K11             VARCHAR2(10),
    K12             VARCHAR2(15),
    K13             VARCHAR2(10),
    K14             VARCHAR2(3),
    K15             VARCHAR2(3),
    K16             VARCHAR2(90),
    K17             VARCHAR2(15),
    K18             VARCHAR2(7),
    K21             VARCHAR2(3),
    K22             VARCHAR2(90),
    K23             VARCHAR2(15),
    K24             VARCHAR2(7),
    K25             VARCHAR2(12),
    K26             VARCHAR2(60),
    K27             VARCHAR2(6),
    K28             FLOAT,
    K29             VARCHAR2(10),
    K210            FLOAT,
    K31             FLOAT,
    K32             FLOAT,
    K33             FLOAT,
    K34             FLOAT,
    K35             FLOAT,
    K36             FLOAT,
    K37             FLOAT,
    K38             FLOAT,
    K39             FLOAT,
    K310            FLOAT,
    K311            FLOAT,
    ZACLOT          FLOAT,
    K312            FLOAT,
    K313            VARCHAR2(3),
    K314            VARCHAR2(10),
    SFOSB           INTEGER,
    SFVP            INTEGER,
    IDPOG           INTEGER,
    SFSOS           VARCHAR2(1),
    SFDRZ           VARCHAR2(1),
    SEKTORIZACIJA   VARCHAR2(10),
    OBLIKA          VARCHAR2(10),
    CTRL            INTEGER
);

-- Indexes the report's reads need (the program checks them at start-up): the rows of one
-- report, and the detail rows of a report with one ISIN (the income of a sector-group row).
-- Rows are written by the engine's own row identity and need no other index.
CREATE INDEX TEMP_TEVRA1_IDPOR ON TEMP_TEVRA1 (IDPOR);
CREATE INDEX TEMP_TEVRA_IDPOR ON TEMP_TEVRA (IDPOR);
CREATE INDEX TEMP_TEVRA1_IDPOR_GROUP ON TEMP_TEVRA1 (IDPOR, COALESCE(K25, ''), COALESCE(SEKTORIZACIJA, ''), COALESCE(OBLIKA, ''));
