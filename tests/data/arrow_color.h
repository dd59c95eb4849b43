/* HEADERFILE CONTAINING 1 BITMAPS */
/* CREATED :  05/07/24 09:41:27 */
 
const PROGMEM byte bitmaps[][12] = {
/* BITMAP "arrow" */
/* SIZE : X=2 Y=2 PIXEL */
/* FORMAT = RGB888 Color */
{
0xFF,0x00,0x00,0x00,0xFF,0x00,0x00,0x00,0xFF,0xFF,0xFF,0xFF
} };
