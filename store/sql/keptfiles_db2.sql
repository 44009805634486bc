-- The delivered files of every report, byte-exact: its workbook (FILE_ROLE 1), TEVRA.TXT (2) and
-- findings workbook (3), each with the name it was delivered under (no folder), its size, the
-- SHA-256 of the delivered bytes (the same as in TEVRA_RUNS.OUTPUT_HASHES) and its content
-- compressed with zlib (4 bytes of the expanded size, big-endian, then the zlib stream). A run keeps
-- them before it records its report finished; a run that fails or is abandoned leaves none. The
-- program creates the table at start-up when it is missing; run this once where tables are created
-- by script, beside runregister_*.sql.
-- Pruning: never delete the rows of a report whose TEVRA_RUNS.RUN_STATE is 'approved' or 'sent', or
-- 'void' with SENT_AT set (a sent report voided afterwards); `--sent` and `--files` read them.

CREATE TABLE TEVRA_FILES (
    IDPOR           BIGINT NOT NULL,
    FILE_ROLE       INTEGER NOT NULL,
    FILE_NAME       VARCHAR(1000) NOT NULL,
    FILE_SIZE       BIGINT NOT NULL,
    SHA256          VARCHAR(64) NOT NULL,
    CONTENT         BLOB(2G) NOT NULL,
    KEPT_AT         VARCHAR(19),
    CONSTRAINT TEVRA_FILES_KEY UNIQUE (IDPOR, FILE_ROLE)
);
