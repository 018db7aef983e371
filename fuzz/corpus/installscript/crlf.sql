BEGIN
  NULL;
END;
/
/
