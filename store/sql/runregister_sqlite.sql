-- The run register of the report: one row per run, keyed by its report number. The program
-- creates it at start-up when it is missing; run this once where tables are created by script.
-- A run reserves its number by inserting its row (the unique key refuses a number taken twice;
-- start-up refuses a register without it). A register of an earlier version gets the columns it
-- lacks added at start-up (ALTER TABLE TEVRA_RUNS ADD name VARCHAR(n), REVISES as a number).
-- After its run a report moves finished -> approved -> sent, or to void from any of them; the
-- columns APPROVED_*, SENT_* and VOIDED_* record who and when, APPROVAL_POLICY the approval
-- policy the approval was given under (TEVRA_SETTINGS, settings_*.sql), REVISES the sent report a
-- revision replaces. The confirmations of its warnings are in TEVRA_CONFIRMATIONS
-- (confirmations_*.sql).

CREATE TABLE TEVRA_RUNS (
    IDPOR           INTEGER NOT NULL,
    RUN_STATE       VARCHAR(10) NOT NULL,
    RUN_USER        VARCHAR(64),
    RUN_HOST        VARCHAR(128),
    RUN_PROCESS     INTEGER,
    PERIOD_FROM     VARCHAR(10),
    PERIOD_TO       VARCHAR(10),
    ACTIVITIES      VARCHAR(100),
    WORKBOOK        VARCHAR(1000),
    TRACE_FILE      VARCHAR(1000),
    STARTED         VARCHAR(19),
    ENDED           VARCHAR(19),
    DETAIL_ROWS     INTEGER,
    REPORT_ROWS     INTEGER,
    MESSAGE         VARCHAR(2000),
    OUTPUT_HASHES   VARCHAR(200),
    CHECKS_WORKBOOK VARCHAR(1000),
    REVISES         INTEGER,
    APPROVED_BY     VARCHAR(64),
    APPROVED_AT     VARCHAR(19),
    APPROVAL_POLICY VARCHAR(100),
    SENT_BY         VARCHAR(64),
    SENT_AT         VARCHAR(19),
    SENT_HASHES     VARCHAR(200),
    VOIDED_BY       VARCHAR(64),
    VOIDED_AT       VARCHAR(19),
    VOID_REASON     VARCHAR(2000),
    CONSTRAINT TEVRA_RUNS_IDPOR UNIQUE (IDPOR)
);
