insert into t values (1)
/
  /* a comment */
èrka è
/
